// The list windows: highscores, achievements, statistics and friends. Each
// show rebuilds the rows from the client's lists as one markup fragment.
#include "windows/windows.h"

namespace win {

namespace {

// One row: a multielement holding the two field labels, with the row state's
// style after each field's own when the window has row states.
std::string row(std::string_view w, std::string_view f1, std::string_view f2, std::string_view state,
                std::string_view t1, std::string_view t2) {
  // For w "friends", field "status" and state "online" this gives "friends.item.status,
  // friends.item.status.online"; with an empty state only the first name is written.
  auto styles = [&](std::string_view f) {
    std::string s = std::string(w) + ".item." + std::string(f);
    if (!state.empty()) s += ", " + s + "." + std::string(state);
    return s;
  };
  // Only t1 and t2 are escaped. The window, field and state names go into the markup as they are,
  // so they must stay plain names without markup characters.
  return "<multielement style[" + std::string(w) + ".item]><label style[" + styles(f1) + "]>" +
         escape_markup_text(t1) + "</label><label style[" + styles(f2) + "]>" + escape_markup_text(t2) +
         "</label></multielement>";
}

}  // namespace

std::string escape_markup_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  // An empty or all-blank text gives npos, which no index in the loop equals.
  const size_t first = text.find_first_not_of(' ');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The backslash is in the set too, so one in the text is not taken for an escape. An '@'
    // counts only as the first non-blank character: " @a/b" becomes " \@a\/b", while "a@b" stays
    // as it is.
    const bool special = c == '<' || c == '>' || c == '/' || c == '\\' || c == '[' || c == ']' || c == ',';
    if (special || (c == '@' && i == first)) out += '\\';
    out += c;
  }
  return out;
}

// The caller must have loaded the window's document, since the root is read straight from the
// slot. Without the container the message is logged and the window's open state stays as it was.
void Windows::show_list(int type, std::string_view container_name, const std::string& missing,
                        const std::string& rows) {
  const int root = slots_[type].root;
  const int container = find(type, container_name);
  if (container == -1) {
    engine_.log().message(missing);
    return;
  }
  wle_.wle_replace_children(root, container, rows);
  wle_.wle_show(root);
  set_open(type, true);
}

void Windows::kiv_show_highscore(double list) {
  // A document set earlier through kiv_show_replace is kept; the built-in one is loaded only into
  // an empty slot. After a failed load the root is still -1, so the next call tries again.
  if (ensure_loaded(wt_highscore) < 0) return;
  const kiv::Client& c = client_;
  if (!plat::truth(c.kiv_highscore_list_exists(list))) {
    engine_.log().message("kiv_show_highscore: Highscore list does not exist");
    return;
  }
  const char* missing =
      "The highscore screen needs an 'highscores.container' and an 'highscores.title' element to function "
      "properly";
  // Both elements are checked before the title is written, so a document lacking the container is
  // not left half updated.
  const int title = find(wt_highscore, "highscores.title");
  if (title == -1 || find(wt_highscore, "highscores.container") == -1) {
    engine_.log().message(missing);
    return;
  }
  // The title is set as a property and does not pass through the row markup, so it is not escaped
  // here.
  wle_.set(title, wle::prop::text, c.kiv_highscore_list_title(list));
  std::string rows;
  const double n = c.kiv_highscore_count(list);
  for (double i = 0; i < n; ++i)
    rows += row("highscores", "name", "score", "", c.kiv_highscore_name(list, i),
                c.kiv_highscore_score(list, i).text());
  show_list(wt_highscore, "highscores.container", missing, rows);
}

void Windows::kiv_show_achievements() {
  if (ensure_loaded(wt_achievements) < 0) return;
  const kiv::Client& c = client_;
  const std::string reached = constant_text("@txt_reached"), not_reached = constant_text("@txt_not_reached");
  std::string rows;
  const double n = c.kiv_achievement_count();
  for (double i = 0; i < n; ++i) {
    const std::string a = c.kiv_achievement_find(i);
    const bool r = plat::truth(c.kiv_achievement_isreached(a));
    // One flag picks both style and wording. The second field is itself named "reached", so a
    // reached row's second label gets "achievements.item.reached,
    // achievements.item.reached.reached".
    rows += row("achievements", "title", "reached", r ? "reached" : "notreached",
                c.kiv_achievement_description(a), r ? reached : not_reached);
  }
  show_list(wt_achievements, "achievements.container",
            "The achievement screen needs an 'achievements.container' element to function properly", rows);
}

void Windows::kiv_show_statistics() {
  if (ensure_loaded(wt_statistics) < 0) return;
  const kiv::Client& c = client_;
  std::string rows;
  const double n = c.kiv_statistic_count();
  for (double i = 0; i < n; ++i) {
    // The position only yields the statistic's key; description and value are then looked up by
    // that key.
    const std::string s = c.kiv_statistic_find(i);
    rows += row("statistics", "title", "value", "", c.kiv_statistic_description(s),
                plat::number_text(c.kiv_statistic_get(s)));
  }
  show_list(wt_statistics, "statistics.container",
            "The statistics screen needs an 'statistics.container' element to function properly", rows);
}

void Windows::kiv_show_friends() {
  if (ensure_loaded(wt_friends) < 0) return;
  const kiv::Client& c = client_;
  const std::string online = constant_text("@txt_online"), offline = constant_text("@txt_offline");
  std::string rows;
  const double n = c.kiv_friend_count();
  for (double i = 0; i < n; ++i) {
    // Name and online state are asked for with f, the value found at position i, not with i
    // itself.
    const double f = c.kiv_friend_get(i);
    const bool on = plat::truth(c.kiv_friend_isonline(f));
    rows += row("friends", "name", "status", on ? "online" : "offline", c.kiv_friend_name(f),
                on ? online : offline);
  }
  show_list(wt_friends, "friends.container",
            "The friends screen needs an 'friends.container' element to function properly", rows);
}

}  // namespace win
