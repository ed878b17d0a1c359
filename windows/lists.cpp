// The list windows: highscores, achievements, statistics and friends. Each
// show rebuilds the rows from the client's lists as one markup fragment.
#include "windows/windows.h"

namespace win {

namespace {

// One row: a multielement holding the two field labels, with the row state's
// style after each field's own when the window has row states.
std::string row(std::string_view w, std::string_view f1, std::string_view f2, std::string_view state,
                std::string_view t1, std::string_view t2) {
  auto styles = [&](std::string_view f) {
    std::string s = std::string(w) + ".item." + std::string(f);
    if (!state.empty()) s += ", " + s + "." + std::string(state);
    return s;
  };
  return "<multielement style[" + std::string(w) + ".item]><label style[" + styles(f1) + "]>" +
         escape_markup_text(t1) + "</label><label style[" + styles(f2) + "]>" + escape_markup_text(t2) +
         "</label></multielement>";
}

const kiv::HighscoreList* highscore_list(const kiv::Scores& s, double list) {
  auto it = s.highscore.find(list);
  return it == s.highscore.end() ? nullptr : &it->second;
}

}  // namespace

std::string escape_markup_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  const size_t first = text.find_first_not_of(' ');
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool special = c == '<' || c == '>' || c == '/' || c == '\\' || c == '[' || c == ']' || c == ',';
    if (special || (c == '@' && i == first)) out += '\\';
    out += c;
  }
  return out;
}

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
  if (ensure_loaded(wt_highscore) < 0) return;
  const kiv::HighscoreList* l = highscore_list(client_.scores, list);
  if (!l) {
    engine_.log().message("kiv_show_highscore: Highscore list does not exist");
    return;
  }
  const int title = find(wt_highscore, "highscores.title");
  const char* missing =
      "The highscore screen needs an 'highscores.container' and an 'highscores.title' element to function "
      "properly";
  if (title == -1 || find(wt_highscore, "highscores.container") == -1) {
    engine_.log().message(missing);
    return;
  }
  wle_.set(title, wle::prop::text, l->title);
  std::string rows;
  for (const kiv::HighscoreEntry& e : l->entries)
    rows += row("highscores", "name", "score", "", e.name, plat::number_text(e.score));
  show_list(wt_highscore, "highscores.container", missing, rows);
}

void Windows::kiv_show_achievements() {
  if (ensure_loaded(wt_achievements) < 0) return;
  const kiv::Scores& s = client_.scores;
  const int global = wle_.global_constants();
  const std::string reached = wle_.wle_parse_value("@txt_reached", global).text();
  const std::string not_reached = wle_.wle_parse_value("@txt_not_reached", global).text();
  std::string rows;
  for (const std::string& key : s.achievement_idmap) {
    auto it = s.achievement.find(key);
    const bool r = it != s.achievement.end() && it->second.reached;
    const std::string text = it == s.achievement.end() ? std::string() : it->second.text;
    rows += row("achievements", "title", "reached", r ? "reached" : "notreached", text,
                r ? reached : not_reached);
  }
  show_list(wt_achievements, "achievements.container",
            "The achievement screen needs an 'achievements.container' element to function properly", rows);
}

void Windows::kiv_show_statistics() {
  if (ensure_loaded(wt_statistics) < 0) return;
  const kiv::Scores& s = client_.scores;
  std::string rows;
  for (const std::string& key : s.stat_idmap) {
    auto it = s.stat.find(key);
    const bool known = it != s.stat.end();
    rows += row("statistics", "title", "value", "", known ? it->second.text : std::string(),
                plat::number_text(known ? it->second.value : 0));
  }
  show_list(wt_statistics, "statistics.container",
            "The statistics screen needs an 'statistics.container' element to function properly", rows);
}

void Windows::kiv_show_friends() {
  if (ensure_loaded(wt_friends) < 0) return;
  const kiv::Scores& s = client_.scores;
  const int global = wle_.global_constants();
  const std::string online = wle_.wle_parse_value("@txt_online", global).text();
  const std::string offline = wle_.wle_parse_value("@txt_offline", global).text();
  std::string rows;
  for (double id : s.friend_idmap) {
    auto it = s.friends.find(id);
    const bool on = it != s.friends.end() && it->second.online;
    const std::string name = it == s.friends.end() ? std::string() : it->second.name;
    rows += row("friends", "name", "status", on ? "online" : "offline", name, on ? online : offline);
  }
  show_list(wt_friends, "friends.container",
            "The friends screen needs an 'friends.container' element to function properly", rows);
}

}  // namespace win
