// Registration and the login forms against the local service over loopback:
// a registered account logs in with its password (the service checks the
// client's digests with its own hashing), and the refusals carry their codes.
#include <string>

#include "service_fixture.h"

namespace {

struct Game : itest::Game {
  std::vector<double> login_codes, register_codes;
  plat::ScriptHandle on_register = -1;

  explicit Game(int port) : itest::Game(port) {
    on_login = code_recorder("on_login", login_codes);
    on_register = code_recorder("on_register", register_codes);
  }
};

class LoginTest : public itest::LocalServiceTest {
 protected:
  Game* game = nullptr;

  void SetUp() override {
    LocalServiceTest::SetUp();
    game = add_game<Game>();
  }

  // Logs in with what is set and returns the code the callback got.
  double login(const std::string& name, const std::string& password, const std::string& token = "") {
    kiv::Client& c = *game->client;
    c.kiv_login_set_username(name);
    c.kiv_login_set_password(password);
    c.kiv_login_set_token(token);
    const size_t before = game->login_codes.size();
    c.kiv_login_execute(game->on_login);
    if (!run_until([&] { return game->login_codes.size() > before; })) return -100;
    return game->login_codes.back();
  }

  double register_account(const std::string& name, const std::string& pw, const std::string& again,
                          const std::string& mail) {
    const size_t before = game->register_codes.size();
    game->client->kiv_register(name, pw, again, mail, game->on_register);
    if (!run_until([&] { return game->register_codes.size() > before; })) return -100;
    return game->register_codes.back();
  }
};

TEST_F(LoginTest, RegisterThenLoginWithThePassword) {
  struct Case {
    const char* name;
    const char* pw;
    const char* again;
    const char* mail;
    double code;
  };
  const Case cases[] = {
      {"Zoë_1", "secret€1", "secret€1", "z@o.e", 8}, {"Zo", "secret1", "secret1", "z@o.e", 6},
      {"Zoey", "secret1", "secret2", "z@o.e", 2},    {"Zoey", "short", "short", "z@o.e", 7},
      {"Zoey", "secret€1", "secret€1", "z.o@e", 3},  {"Zoey", "secret€1", "secret€1", "z@o.e", 1},
      {"Zoey", "secret1", "secret1", "y@o.e", 4},    {"Yara", "secret1", "secret1", "z@o.e", 5},
  };
  for (const Case& k : cases)
    EXPECT_EQ(register_account(k.name, k.pw, k.again, k.mail), k.code) << k.name << " " << k.mail;
  EXPECT_EQ(game->client->kiv_register_errorcode(), 5);

  // The account query sees the new account.
  ASSERT_TRUE(run_until([&] { return game->client->kiv_login_player_has_account("Zoey") != -1; }));
  EXPECT_EQ(game->client->kiv_login_player_has_account("Zoey"), 1);
  ASSERT_TRUE(run_until([&] { return game->client->kiv_login_player_has_account("Nobody") != -1; }));
  EXPECT_EQ(game->client->kiv_login_player_has_account("Nobody"), 0);

  EXPECT_EQ(login("Zoey", ""), 1);           // an account needs its password
  EXPECT_EQ(login("Nobody", "secret1"), 2);  // no such account
  EXPECT_EQ(login("Zoey", "secret€2"), 3);   // wrong password
  EXPECT_EQ(login("Zoey", "secret€1"), 0);
  EXPECT_TRUE(game->client->kiv_info_isloggedin());
  EXPECT_EQ(game->client->kiv_self_name(), "Zoey");
  EXPECT_EQ(game->client->kiv_self_isguest(), 0);
  EXPECT_EQ(login("Zoey", "secret€1"), 6);  // already logged in on this connection
}

TEST_F(LoginTest, GuestAndTokenLogins) {
  service.tokens["t0ken"] = "Tokened";
  EXPECT_EQ(login("bad-name", ""), 11);
  EXPECT_EQ(login("", "", "wrong"), 3);
  EXPECT_EQ(login("", "", "t0ken"), 0);
  EXPECT_EQ(game->client->kiv_self_name(), "Tokened");

  // A second game cannot take the same name.
  Game* other = game;
  game = add_game<Game>();
  EXPECT_EQ(login("Tokened", ""), 5);
  EXPECT_EQ(login("Guest_cy", ""), 0);
  EXPECT_EQ(game->client->kiv_self_isguest(), 1);
  EXPECT_NE(game->client->kiv_self_playerid(), other->client->kiv_self_playerid());
}

}  // namespace
