// The layout markup parser and the window loader.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "layout/wle.h"

namespace wle {

namespace {

struct Tag {
  std::string_view name;
  int type;
};
// "label" and "button" make the same type. A spinner has no entry, so markup cannot create one.
constexpr std::array<Tag, 8> kTags{{{"label", type::label},
                                    {"button", type::label},
                                    {"textbox", type::textbox},
                                    {"arrow", type::arrow},
                                    {"multielement", type::multielement},
                                    {"container", type::container},
                                    {"canvas", type::canvas},
                                    {"scrollbox", type::scrollbox}}};

struct StateParam {
  std::string_view name;
  int slot;
};
// Most states accept their name with or without "on"; hover and unhover have just one form.
constexpr std::array<StateParam, 18> kStateParams{{{"hover", prop::on_hover},
                                                   {"unhover", prop::on_unhover},
                                                   {"open", prop::on_open},
                                                   {"onopen", prop::on_open},
                                                   {"close", prop::on_close},
                                                   {"onclose", prop::on_close},
                                                   {"special", prop::on_special},
                                                   {"onspecial", prop::on_special},
                                                   {"unspecial", prop::on_unspecial},
                                                   {"onunspecial", prop::on_unspecial},
                                                   {"extrawindow", prop::on_extrawindow},
                                                   {"onextrawindow", prop::on_extrawindow},
                                                   {"unextrawindow", prop::on_unextrawindow},
                                                   {"onunextrawindow", prop::on_unextrawindow},
                                                   {"error", prop::on_error},
                                                   {"onerror", prop::on_error},
                                                   {"unerror", prop::on_unerror},
                                                   {"onunerror", prop::on_unerror}}};

int tag_type(std::string_view name) {
  for (const Tag& t : kTags)
    if (t.name == name) return t.type;
  // 0 stands for an unknown name, so no real type may use it; end_tag_name turns it into an error.
  return 0;
}

int state_slot(std::string_view name) {
  for (const StateParam& s : kStateParams)
    if (s.name == name) return s.slot;
  return -1;
}

// These characters steer step(). Before another character the backslash is kept as text, which
// lets close_element recognise a leading backslash and "@".
bool is_escapable(char c) {
  return c == '<' || c == '>' || c == '/' || c == '\\' || c == '[' || c == ']' || c == ',';
}

struct WindowFontSpec {
  // A pointer to member lets one loop in make_window_fonts fill the title, text and small fields.
  int WindowFonts::*slot;
  const char* name;
  const char* family;
  double size;
  bool bold;
};
constexpr std::array<WindowFontSpec, 3> kWindowFonts{{
    {&WindowFonts::title, "window_title", "Arial Black", 24, true},
    {&WindowFonts::text, "window_text", "Verdana", 16, false},
    {&WindowFonts::small, "window_small", "Verdana", 10, true},
}};

}  // namespace

// One run of the markup parser over a text; see parse_markup.
class MarkupParser {
 public:
  // One object serves one run: its state is not reset, and m is only viewed, so the markup must
  // outlive the parser.
  MarkupParser(Wle& w, std::string_view m, int dictionary, int cmap, int parent)
      : w_(w), m_(m), dict_(dictionary), cmap_(cmap), parent_(parent) {}

  // Feeds the markup to step() and returns root_. Whatever the exception, the elements made so far
  // are undone before it passes on, so a failed parse leaves no half-built tree.
  int run() {
    try {
      for (k_ = 0; k_ < m_.size(); ++k_) step(m_[k_]);
      if (place_ != kStart && place_ != kText) w_.error("KVWLS: Unclosed tag " + tag_ + " at end of layout");
      if (!open_.empty())
        w_.error("KVWLS: Unclosed tag " + w_.get(open_.back(), prop::tag_name).text() + " at end of layout");
      // Closes the Tab chain into a ring but ends the Enter chain. With boxes A, B and C, Tab on C
      // returns to A, while Enter on C finds -1 and submits. A lone box becomes its own next-tab.
      if (first_box_ != -1) {
        w_.set(prev_box_, prop::next_tab, first_box_);
        w_.set(prev_box_, prop::next_enter, -1);
      }
    } catch (...) {
      undo();
      throw;
    }
    return root_;
  }

 private:
  enum Place { kStart, kTagName, kParamName, kParamValue, kText };
  enum Kind { kOpening, kClosing, kSelfClosing };

  std::string position() const { return std::to_string(k_ + 1); }
  std::string snippet(size_t length) const { return std::string(m_.substr(k_ >= 3 ? k_ - 3 : 0, length)); }

  // Before the first tag there is no buffer, so characters there are dropped.
  std::string* buffer() {
    switch (place_) {
      case kTagName:
        return &tag_;
      case kParamName:
        return &pname_;
      case kParamValue:
        return &pvalue_;
      case kText:
        return &text_;
      default:
        return nullptr;
    }
  }
  void add(char c) {
    if (std::string* b = buffer()) *b += c;
  }
  bool in_tag() const { return place_ == kTagName || place_ == kParamName || place_ == kParamValue; }

  void step(char c) {
    switch (c) {
      case '\r':
      case '\n':
        // A line break is counted for messages and otherwise dropped, even inside a tag name; a
        // blank or tab is what ends the name.
        ++lines_;
        return;
      case '<':
        // The tag-name buffer is kept: inside a tag, what follows joins the name.
        place_ = kTagName;
        no_blank_ = true;
        slash_ = false;
        return;
      case '>':
        if (!in_tag()) w_.error("KVWLS: Unexpected token '>' at position " + position());
        end_tag();
        return;
      case '\\':
        if (k_ + 1 < m_.size() && is_escapable(m_[k_ + 1])) {
          // Advancing k_ here keeps the loop in run() from reading the escaped character again as
          // a token.
          add(m_[++k_]);
        } else {
          add('\\');
        }
        return;
      case ' ':
      case '\t':
        // From here on a slash means self-closing. Blanks are stored in text but dropped among
        // parameters, so a parameter value cannot contain one.
        no_blank_ = false;
        if (place_ == kTagName) {
          end_tag_name(100);
        } else if (place_ == kText) {
          text_ += c;
        }
        return;
      case '/':
        // A slash before the first blank marks a closing tag, even when it follows the name, so a
        // self-closing tag needs a blank before its slash. The slash itself is not stored; text
        // needs it escaped.
        if (no_blank_) {
          kind_ = kClosing;
        } else {
          slash_ = true;
        }
        return;
      case '[':
        if (place_ != kParamName) w_.error("Unexpected token '['");
        place_ = kParamValue;
        return;
      case ',':
      case ']':
        if (place_ != kParamValue) w_.error("Unexpected token ','");
        // A comma applies the value gathered so far and keeps the parameter name, so style[a,b]
        // applies a, then b.
        apply(pname_, pvalue_);
        pvalue_.clear();
        if (c == ']') {
          place_ = kParamName;
          pname_.clear();
        }
        return;
      default:
        add(c);
    }
  }

  // Runs once the name is complete, at a blank or at the tag's end. The element is created before
  // its parameters are read, so that apply() can write straight into it; a closing tag creates
  // nothing.
  void end_tag_name(size_t snippet_length) {
    int type = tag_type(tag_);
    if (type == 0)
      w_.error("Unknown tag name: '" + tag_ + "' at line " + std::to_string(lines_) + ": " +
               snippet(snippet_length) + " (1)");
    current_ = -1;
    if (kind_ != kClosing) {
      current_ = w_.wle_create(type);
      // Recorded at once, so undo() finds the element even if its first parameter fails.
      made_.push_back(current_);
      w_.set(current_, prop::tag_name, tag_);
      if (type == type::textbox) chain(current_);
    }
    place_ = kParamName;
    pname_.clear();
    pvalue_.clear();
  }

  void chain(int box) {
    if (first_box_ == -1) {
      first_box_ = box;
    } else {
      w_.set(prev_box_, prop::next_tab, box);
      w_.set(prev_box_, prop::next_enter, box);
    }
    prev_box_ = box;
  }

  void end_tag() {
    // A tag without blanks has not ended its name yet. This comes first because the checks and
    // cases below need current_ and place_ set.
    if (place_ == kTagName) end_tag_name(150);
    if (slash_) kind_ = kSelfClosing;
    if (place_ == kParamName && !pname_.empty())
      w_.error("KVWLS: Unfinished tagname " + tag_ + " at position " + position() + " near parameter name " +
               pname_);
    if (place_ == kParamValue)
      w_.error("KVWLS: Unfinished parameter " + tag_ + " at position " + position() +
               " near parameter name " + pname_);
    switch (kind_) {
      case kOpening:
        // A nested element joins its parent as soon as its opening tag ends. A top-level one
        // becomes the root, and close_element attaches it if a parent was given.
        if (!open_.empty()) {
          w_.wle_add(open_.back(), current_);
        } else {
          root_ = current_;
        }
        open_.push_back(current_);
        break;
      case kSelfClosing:
        // A slash after "<" and another after a blank: the tag made no element.
        if (current_ == -1) w_.error("KVWLS: Malformed tag " + tag_ + " at position " + position());
        if (!open_.empty()) {
          w_.wle_add(open_.back(), current_);
        } else if (parent_ != -1) {
          w_.wle_add(parent_, current_);
        } else {
          root_ = current_;
        }
        break;
      case kClosing:
        close_element();
        break;
    }
    // Cleared at the end of each tag, so an element's text is what stands between its closing tag
    // and the tag before that.
    text_.clear();
    tag_.clear();
    place_ = kText;
    kind_ = kOpening;
  }

  void close_element() {
    if (open_.empty()) w_.error("KVWLS: Unexpected closing tag " + tag_ + " at position " + position());
    int e = open_.back();
    open_.pop_back();
    if (open_.empty() && parent_ != -1) w_.wle_add(parent_, e);
    std::string open_name = w_.get(e, prop::tag_name).text();
    if (open_name != tag_)
      w_.error("KVWLS: Wrong closing tag for '" + open_name + "': " + tag_ + "' at line " +
               std::to_string(lines_) + ": " + snippet(150) + " (2)");
    // Leading spaces go, trailing ones stay. For text of spaces alone the search gives npos, which
    // min() turns into the length, so the result is empty.
    std::string t = text_.substr(std::min(text_.find_first_not_of(' '), text_.size()));
    if (!t.empty() && t[0] == '@') {
      const ConstantMap* c = w_.constant_map(cmap_);
      if (!c || !c->count(t)) w_.error("Constant does not exist: " + t);
      t = c->at(t).text();
    } else if (t.size() >= 2 && t[0] == '\\' && t[1] == '@') {
      // step() keeps a backslash before "@", which is not escapable; dropping it here leaves a
      // literal "@" instead of a constant lookup.
      t.erase(0, 1);
    }
    // Set even when empty, so it replaces a text the element was given earlier.
    w_.set(e, prop::text, t);
  }

  // In a closing tag current_ is -1: the parameter is read, and its errors
  // reported, but it changes nothing.
  void apply(const std::string& name, const std::string& value) {
    if (name == "style") {
      int m = w_.style_of(dict_, value);
      if (current_ != -1) w_.apply_style(current_, m);
    } else if (name == "name") {
      if (current_ != -1) w_.set(current_, prop::name, value);
    } else if (name == "property") {
      // Split at the first "=", so a=b=c gives property a the token b=c.
      size_t eq = value.find('=');
      std::string pname = eq == std::string::npos ? "" : value.substr(0, eq);
      std::string token = eq == std::string::npos ? "" : value.substr(eq + 1);
      Value v = w_.value_of(token, cmap_);
      int index = w_.writable_index(pname);
      w_.check_reference(current_, index, pname, v);
      if (current_ != -1) w_.set(current_, index, std::move(v));
    } else {
      int m = w_.style_of(dict_, value);
      int slot = state_slot(name);
      if (slot < 0) w_.error("Unknown parameter name '" + name + "'");
      if (current_ != -1) {
        // Each value replaces the one before: hover[a,b] ends with b alone, whereas style applies
        // both.
        w_.delete_style_map(w_.int_of(current_, slot));  // the element owns its copy
        w_.set(current_, slot, w_.copy_style_map(m));
      }
    }
  }

  // After an error: the elements of this parse leave the store and the parent.
  void undo() {
    // Only ids in made_ are taken out, so children the parent had before the parse stay.
    if (ChildList* kids = w_.children(parent_))
      std::erase_if(*kids, [&](int id) { return std::find(made_.begin(), made_.end(), id) != made_.end(); });
    for (int id : made_) w_.wle_destroy(id, false);
  }

  Wle& w_;
  std::string_view m_;
  int dict_, cmap_, parent_;
  size_t k_ = 0;
  Place place_ = kStart;
  Kind kind_ = kOpening;
  std::string tag_, pname_, pvalue_, text_;
  bool no_blank_ = false, slash_ = false;
  // A stack of the elements still unclosed, innermost last; made_ also keeps the closed ones.
  std::vector<int> open_;
  std::vector<int> made_;
  int current_ = -1;
  int root_ = -1;
  int first_box_ = -1, prev_box_ = -1;
  int lines_ = 0;
};

int Wle::parse_markup(std::string_view markup, int dictionary, int cmap, int parent) {
  if (!style_dictionary(dictionary))
    error("Style data is -1 (not found). Please check your parameters to wle_parse_layout");
  return MarkupParser(*this, markup, dictionary, cmap, parent).run();
}

// Only Abort becomes -1; other exceptions pass on to the caller.
int Wle::wle_parse_layout(std::string_view markup, int dictionary, int constant_map, int parent) {
  try {
    return parse_markup(markup, dictionary, constant_map, parent);
  } catch (const Abort&) {
    return -1;
  }
}

namespace {
// The text between a section's two tags; empty when both are missing.
// Returns false for a section with only one tag or with them out of order.
bool cut_section(std::string_view doc, std::string_view open, std::string_view close, std::string_view& out) {
  size_t a = doc.find(open), b = doc.find(close);
  out = {};
  if (a == std::string_view::npos && b == std::string_view::npos) return true;
  if (a == std::string_view::npos || b == std::string_view::npos || b < a + open.size()) return false;
  // With an 8-character opening tag at 10 and the closing tag at 30, the body starts at 18 and has
  // 12 characters.
  out = doc.substr(a + open.size(), b - a - open.size());
  return true;
}
}  // namespace

int Wle::load(std::string_view document) {
  std::string_view constants, styles, layout;
  if (!cut_section(document, "<constants>", "</constants>", constants))
    error("KVWML: Malformed section <constants>");
  if (!cut_section(document, "<styles>", "</styles>", styles)) error("KVWML: Malformed section <styles>");
  if (!cut_section(document, "<layout>", "</layout>", layout)) error("KVWML: Malformed section <layout>");

  // Constants are read first, then styles, then the layout, since each later step is given the
  // results of the earlier ones.
  int c = read_constants(constants, global_constants_);
  ConstantMap& window = *constant_map(c);
  // emplace leaves existing names alone, so a window's own constant wins over the global one.
  for (const auto& [name, value] : *constant_map(global_constants_)) window.emplace(name, value);
  int s = dictionaries_.add();
  int root = -1;
  try {
    read_styles(styles, s, c);
    root = parse_markup(layout, s, c, -1);
    if (root == -1) error("KVWLS: No element in layout");
  } catch (...) {
    // The parser has already undone its elements; both tables are released here because no
    // registry refers to them yet.
    constant_maps_.remove(c);
    delete_style_dictionary(s);
    throw;
  }
  style_registry_[root] = s;
  constant_registry_[root] = c;
  make_window_fonts();
  for (int i = 0; i < 10; ++i) wle_position(root, 0, 0, engine_.room_width(), engine_.room_height());
  return root;
}

int Wle::wle_load(std::string_view document) {
  try {
    return load(document);
  } catch (const Abort&) {
    return -1;
  }
}

void Wle::wle_replace_children(int root, int parent, std::string_view fragment) {
  // The caches must be dropped so that walks see the new children; content_changed on the root
  // makes the next wle_tick lay the window out again. The range check guards the write against an
  // id outside the store.
  auto mark = [&] {
    for (int e : {root, parent}) {
      wle_invalidate_cache(e);
      if (e >= 0 && e < row_count()) set(e, prop::content_changed, 1);
    }
  };
  // The old children go before the fragment is parsed, so a bad fragment does not bring them back.
  wle_destroy(parent, true);
  try {
    parse_markup(fragment, wle_get_styledata(root), wle_get_constantdata(root), parent);
  } catch (const Abort&) {
  } catch (...) {
    mark();
    throw;
  }
  mark();
}

void Wle::make_window_fonts() {
  plat::Draw& draw = engine_.draw();
  for (const WindowFontSpec& spec : kWindowFonts) {
    // Tested in each round, because a font that fails below ends loading for the remaining ones
    // too.
    if (!font_loading_) return;
    if (fonts_.*spec.slot != -1) continue;
    int f = engine_.resources().font_add({spec.name, spec.family, spec.size, spec.bold, false, 32, 127});
    // Measuring needs the new font selected; the previous one is put back so that the caller's
    // drawing state is unchanged.
    int before = draw.font();
    draw.set_font(f);
    double h = draw.string_height("Kivelo Server");
    draw.set_font(before);
    if (h <= 0) {
      // No usable fonts on this platform: from now on the default font serves.
      engine_.resources().font_delete(f);
      font_loading_ = false;
    } else {
      fonts_.*spec.slot = f;
    }
  }
}

// Turns the codes -2, -3 and -4 into the loaded window fonts. A font that was not loaded is -1,
// and other codes below -1, such as -7, also become -1.
int Wle::resolve_font(double font) const {
  int f = plat::to_int(std::round(font));
  if (f == -2) f = fonts_.title;
  if (f == -3) f = fonts_.text;
  if (f == -4) f = fonts_.small;
  return f < -1 ? -1 : f;
}

}  // namespace wle
