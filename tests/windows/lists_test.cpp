// The list windows: rows built from the client's lists as an escaped markup
// fragment, the state words and colours read at every fill, and the messages
// for a missing list or element.
#include "windows_fixture.h"

namespace wtest {
namespace {

using namespace win;

// Fills the client's score and friend tables directly, opens the matching windows through the
// kiv_show calls and reads the resulting rows back out of the layout tree. The add helpers put a
// record and its place in the list order into the client, and rows() turns a window's container
// into values that can be compared. Nothing here waits for an answer from the service, so a test
// can change a record and show the window again at once. Data has to be in place before the show
// call, because that call builds the rows.
class ListTest : public WindowsTest {
 protected:
  // The record goes in under its key and the key is appended to the id map, which gives the order
  // of the rows. Adding the same key twice would overwrite the record but list the key twice.
  void add_achievement(const std::string& key, const std::string& text, bool reached) {
    client->scores.achievement[key] = kiv::AchievementRecord{1, text, key, reached, {1}};
    client->scores.achievement_idmap.push_back(key);
  }
  void add_friend(double id, const std::string& name, bool online) {
    client->scores.friends[id] = kiv::FriendRecord{id, name, online};
    client->scores.friend_idmap.push_back(id);
  }
  // The rows of a window's container: the two labels' texts and colours.
  struct Row {
    std::string t1, t2;
    double c1, c2;
    // Lets whole row vectors be compared with one EXPECT_EQ. The colours are compared exactly,
    // which holds for whole numbers stored as doubles.
    bool operator==(const Row&) const = default;
  };
  // Walks the container's children, one per row, and takes each row's first two children as its
  // labels. A container without a child list gives an empty vector, but a row must have at least
  // two children, as they are read unchecked.
  std::vector<Row> rows(int type, const std::string& container) {
    std::vector<Row> out;
    const wle::ChildList* list = layout().children(el(type, container));
    for (int r : list ? *list : wle::ChildList{}) {
      const wle::ChildList& f = *layout().children(r);
      out.push_back({text(f[0]), text(f[1]), num(f[0], prop::color), num(f[1], prop::color)});
    }
    return out;
  }
};

TEST_F(ListTest, RowTextsAreEscapedAndShowLiterally) {
  struct Case {
    std::string text, escaped, shown;
  };
  // A backslash goes before markup characters, so "a/b<c>" becomes "a\/b\<c\>" and reads back
  // unchanged. An @ is escaped only where it is the first character after any spaces: "x@y" stays
  // as it is. The empty name must still produce a row.
  const Case cases[] = {
      {"a,b", "a\\,b", "a,b"},
      {"[x]", "\\[x\\]", "[x]"},
      {"a/b<c>", "a\\/b\\<c\\>", "a/b<c>"},
      {"back\\slash", "back\\\\slash", "back\\slash"},
      {"@home", "\\@home", "@home"},
      {"  @x", "  \\@x", "@x"},  // leading spaces are dropped by the reader
      {"x@y", "x@y", "x@y"},
      {"", "", ""},
  };
  kiv::HighscoreList list{3, "Hall <of> fame", {}};
  for (const Case& c : cases) {
    EXPECT_EQ(escape_markup_text(c.text), c.escaped) << c.text;
    list.entries.push_back({c.text, 1.5});
  }
  client->scores.highscore[3] = list;
  w().kiv_show_highscore(3);
  EXPECT_EQ(w().kiv_show_isopen(wt_highscore), 1);
  EXPECT_EQ(text(el(wt_highscore, "highscores.title")), "Hall <of> fame");
  const auto got = rows(wt_highscore, "highscores.container");
  // Stops the test on a wrong count, since the loop below indexes cases by the number of rows
  // found.
  ASSERT_EQ(got.size(), std::size(cases));
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].t1, cases[i].shown);
    EXPECT_EQ(got[i].t2, "1.50");
  }
}

TEST_F(ListTest, EmptyListsOpenWithAnEmptyScrollBox) {
  // The list has no entries but must exist under its id, otherwise the window would report a
  // missing list instead of opening.
  client->scores.highscore[4] = kiv::HighscoreList{4, "Nobody yet", {}};
  w().kiv_show_highscore(4);
  w().kiv_show_achievements();
  w().kiv_show_statistics();
  w().kiv_show_friends();
  const std::pair<int, const char*> windows[] = {{wt_highscore, "highscores.container"},
                                                 {wt_achievements, "achievements.container"},
                                                 {wt_statistics, "statistics.container"},
                                                 {wt_friends, "friends.container"}};
  for (auto [type, container] : windows) {
    EXPECT_EQ(w().kiv_show_isopen(type), 1) << type;
    EXPECT_TRUE(rows(type, container).empty()) << type;
  }
  EXPECT_EQ(text(el(wt_highscore, "highscores.title")), "Nobody yet");
  EXPECT_EQ(text(el(wt_achievements, "titlebar.title")), "Achievements");
  EXPECT_EQ(text(el(wt_friends, "titlebar.title")), "Friends");
  frames(40);
  EXPECT_TRUE(e().log().messages().empty());
}

// State words come from the global constants at every fill; the title keeps
// the value it had when the window was loaded.
TEST_F(ListTest, StateWordsAndColoursAreReadAtEveryFill) {
  add_achievement("first", "First steps", true);
  // The key "far" sorts before "first", yet its row is expected second: rows follow the order of
  // adding, not of the keys.
  add_achievement("far", "Walk far", false);
  add_friend(7, "Zed", true);
  add_friend(8, "Yan", false);
  client->scores.stat["km"] = kiv::StatisticRecord{1, "Distance", "km", 12.25};
  client->scores.stat_idmap.push_back("km");
  const double black = 0, grey = 13421772, good = 32768;

  w().kiv_show_achievements();
  w().kiv_show_friends();
  w().kiv_show_statistics();
  EXPECT_EQ(
      rows(wt_achievements, "achievements.container"),
      (std::vector<Row>{{"First steps", "reached", black, black}, {"Walk far", "not reached", grey, grey}}));
  EXPECT_EQ(rows(wt_friends, "friends.container"),
            (std::vector<Row>{{"Zed", "online", good, good}, {"Yan", "offline", grey, grey}}));
  EXPECT_EQ(rows(wt_statistics, "statistics.container")[0].t2, "12.25");

  w().kiv_show_set_constant(std::string("txt_reached"), std::string("done"));
  w().kiv_show_set_constant(std::string("txt_offline"), std::string("away"));
  w().kiv_show_set_constant(std::string("txt_friends"), std::string("Pals"));
  // Changes the stored record in place. Calling add_achievement again would list the key a second
  // time and give a third row.
  client->scores.achievement["far"].reached = true;
  w().kiv_show_achievements();
  w().kiv_show_friends();
  EXPECT_EQ(rows(wt_achievements, "achievements.container"),
            (std::vector<Row>{{"First steps", "done", black, black}, {"Walk far", "done", black, black}}));
  // Only the word changes for Yan, as the grey depends on the online flag and not on the constant.
  EXPECT_EQ(rows(wt_friends, "friends.container")[1], (Row{"Yan", "away", grey, grey}));
  EXPECT_EQ(text(el(wt_friends, "titlebar.title")), "Friends");
}

TEST_F(ListTest, ShowingAgainRefillsInPlaceAndBringsBackAClosingWindow) {
  add_friend(7, "Zed", true);
  w().kiv_show_friends();
  frames(40);
  const auto at_rest = window_box(wt_friends);
  add_friend(8, "Yan", false);
  w().kiv_show_friends();
  // A single frame is enough to show a restarted opening animation, which would move the box away
  // from its resting place.
  frame();
  EXPECT_EQ(window_box(wt_friends), at_rest);
  EXPECT_EQ(rows(wt_friends, "friends.container").size(), 2u);

  press(el(wt_friends, "friends.close"));
  // With the two frames that press() runs, the window is seven frames into its closing when it is
  // shown again.
  frames(5);
  w().kiv_show_friends();
  // Long enough for an uncancelled close to finish, so the open state and the resting box below
  // show that the close was called off.
  frames(60);
  EXPECT_EQ(w().kiv_show_isopen(wt_friends), 1);
  EXPECT_EQ(window_box(wt_friends), at_rest);
}

TEST_F(ListTest, AMissingListOrContainerShowsItsMessageAndNothingElse) {
  w().kiv_show_highscore(99);
  EXPECT_EQ(e().log().messages().back(), "kiv_show_highscore: Highscore list does not exist");
  EXPECT_NE(root(wt_highscore), -1) << "the document is loaded all the same";
  EXPECT_EQ(w().kiv_show_isopen(wt_highscore), 0);

  const std::string bare =
      "<styles>o:{}</styles><layout><canvas name[overlay] open[o] close[o]></canvas></layout>";
  struct Case {
    int type;
    std::string message;
  };
  const Case cases[] = {
      {wt_achievements,
       "The achievement screen needs an 'achievements.container' element to function properly"},
      {wt_statistics, "The statistics screen needs an 'statistics.container' element to function properly"},
      {wt_friends, "The friends screen needs an 'friends.container' element to function properly"},
      {wt_highscore,
       "The highscore screen needs an 'highscores.container' and an 'highscores.title' element to function "
       "properly"},
  };
  // The list must exist here, or the highscore case would end at the missing-list message before
  // its elements are looked for.
  client->scores.highscore[1] = kiv::HighscoreList{1, "Best", {}};
  client->kiv_debug_hide_errors();  // these are shown all the same
  for (const Case& c : cases) {
    // The bare document has to be in place before the show call, which looks for the container in
    // it.
    w().kiv_show_replace(c.type, bare);
    if (c.type == wt_achievements) w().kiv_show_achievements();
    if (c.type == wt_statistics) w().kiv_show_statistics();
    if (c.type == wt_friends) w().kiv_show_friends();
    if (c.type == wt_highscore) w().kiv_show_highscore(1);
    // Each case expects a different text, so a message left over from the case before cannot
    // satisfy this check.
    EXPECT_EQ(e().log().messages().back(), c.message);
    EXPECT_EQ(w().kiv_show_isopen(c.type), 0);
  }
}

}  // namespace
}  // namespace wtest
