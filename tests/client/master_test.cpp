// The master player (message 53) is kept as an id, so ids above 2^53 that
// differ only in their low bits are told apart.
#include "client/client_fixture.h"

namespace kiv::test {
namespace {

TEST_F(ClientTest, MasterPlayerIsComparedAsAnId) {
  set_up();
  EXPECT_EQ(c.kiv_master_player(), -1);  // none named yet
  EXPECT_EQ(c.kiv_self_ismaster(), 0);

  const uint64_t big = (uint64_t{1} << 60) + 1;
  const uint64_t near = big + 2;  // the same number as a double
  ASSERT_EQ(static_cast<double>(big), static_cast<double>(near));
  struct Case {
    uint64_t own, master;
    double ismaster;
  };
  const Case cases[] = {
      {7, 7, 1}, {7, 8, 0}, {0, 0, 1}, {big, big, 1}, {big, near, 0}, {near, big, 0},
  };
  for (const Case& k : cases) {
    receive(frame(24, u64(k.own)) + frame(140, Bytes{2} + u64(k.master)) + frame(53, {2}));
    c.kiv_step();
    EXPECT_EQ(c.kiv_master_player(), static_cast<double>(k.master)) << k.own << " " << k.master;
    EXPECT_EQ(c.kiv_self_ismaster(), k.ismaster) << k.own << " " << k.master;
  }
}

}  // namespace
}  // namespace kiv::test
