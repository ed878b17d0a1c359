/*
 * Checks the text side of the layout library: single value tokens, the constants section, style
 * blocks, and the messages for input it rejects. Tokens are read against a constant table passed
 * by id, and styles are parsed into a dictionary, looked up by a dotted block name and compared as
 * whole property maps. Two further tests pin the built-in constant table and show when a loaded
 * window stops following it. Parsing has to come before lookup, since a block name that was not
 * parsed is fatal.
 */
#include <gtest/gtest.h>

#include <functional>

#include "layout_fixture.h"

using namespace wle;
using plat::Value;

using StylesTest = LayoutTest;

// Colours are plain hexadecimal, so $ff0000 is 255 * 65536 = 16711680, and a bare $ reads as 0.
// Either quote mark makes a string, and a lone quote gives an empty one. Keywords are
// case-sensitive: max is -11, while Max is no keyword and comes out as 0. Several words share a
// number, such as top, stretch and false, so the result does not tell which word was written.
TEST_F(StylesTest, ValueTokens) {
  struct Case {
    const char* token;
    Value value;
  };
  const Case cases[] = {
      {"$FF", 255},       {"$ff0000", 16711680},
      {"$", 0},           {"$0000FF", 255},
      {"'abc'", "abc"},   {"\"abc\"", "abc"},
      {"'", ""},          {"'a b'", "a b"},
      {"true", 1},        {"false", 0},
      {"max", -11},       {"min", -10},
      {"preferred", -12}, {"Max", 0},
      {"top", 0},         {"bottom", 1},
      {"stretch", 0},     {"crop-center", 1},
      {"crop", 2},        {"scale", 3},
      {"sin", 1},         {"ease", 2},
      {"shake", 3},       {"12.5", 12.5},
      {"-3", -3},         {"@c_text", 1787748},
      {"@f_small", -4},   {"@txt_login", "Login"},
  };
  // The token is streamed into the failure text because the loop shares one source line between
  // the cases.
  for (const Case& c : cases) EXPECT_EQ(w.wle_parse_value(c.token, w.global_constants()), c.value) << c.token;
}

TEST_F(StylesTest, ConstantsSection) {
  // The input packs several rules together: a quoted ";" does not end an entry, the line break and
  // tab before b do not become part of its name, c appears twice, and a single quote inside double
  // quotes is plain text.
  int m = w.wle_parse_valuelist("a:'x;\r\ny';\r\n\tb:@c_text;c:1;c:2;d:\"q'q\";tail", w.global_constants());
  ConstantMap& c = *w.constant_map(m);
  EXPECT_EQ(c.at("a"), Value("x;\r\ny"));  // quoted: line breaks and ";" kept
  EXPECT_EQ(c.at("b"), Value(1787748));
  EXPECT_EQ(c.at("c"), Value(1));  // the first entry of a name wins
  EXPECT_EQ(c.at("d"), Value("q'q"));
  EXPECT_EQ(c.size(), 4u);  // text after the last ";" is ignored
}

// Each block below is read alone; the expected entries are all it holds.
TEST_F(StylesTest, StyleBlocksAndShorthands) {
  struct Case {
    const char* section;
    const char* block;
    StyleMap expected;
  };
  // A longhand beats its shorthand whichever comes first: margin 5 with margin-left 1 gives left 1
  // and 5 on the other sides in both orders. Between two equal shorthands the first wins, so
  // margin 5 then 7 stays 5. Setting background or one of its corners also adds background_alpha
  // 1, unless the block gives its own alpha, before or after. A nested block is not an entry of
  // its parent; it is reached by a path such as a.b.
  const Case cases[] = {
      {"a:{margin:5;margin-left:1;}",
       "a",
       {{prop::margin_left, 1}, {prop::margin_right, 5}, {prop::margin_top, 5}, {prop::margin_bottom, 5}}},
      {"a:{margin-left:1;margin:5;}",
       "a",
       {{prop::margin_left, 1}, {prop::margin_right, 5}, {prop::margin_top, 5}, {prop::margin_bottom, 5}}},
      {"a:{margin:5;margin:7;}",
       "a",
       {{prop::margin_left, 5}, {prop::margin_right, 5}, {prop::margin_top, 5}, {prop::margin_bottom, 5}}},
      {"a:{padding:$10;}",
       "a",
       {{prop::padding_left, 16},
        {prop::padding_right, 16},
        {prop::padding_top, 16},
        {prop::padding_bottom, 16}}},
      {"a:{background:@c_border;}",
       "a",
       {{prop::background_alpha, 1},
        {prop::background_1, 1469862},
        {prop::background_2, 1469862},
        {prop::background_3, 1469862},
        {prop::background_4, 1469862}}},
      {"a:{background-2:3;}", "a", {{prop::background_alpha, 1}, {prop::background_2, 3}}},
      {"a:{background-alpha:0.5;background-1:3;}",
       "a",
       {{prop::background_alpha, 0.5}, {prop::background_1, 3}}},
      {"a:{background-1:3;background-alpha:0.5;}",
       "a",
       {{prop::background_alpha, 0.5}, {prop::background_1, 3}}},
      {"a:{b:{alpha:1;}width:max;}", "a", {{prop::width, -11}}},
      {"a:{b:{alpha:1;}width:max;}", "a.b", {{prop::alpha, 1}}},
      {"a : { b : { c : { tween-type : shake ; } } }", "a.b.c", {{prop::tween_type, 3}}},
      {"overlay:{}", "overlay", {}},
      {"a:{x1:1;}a:{x1:2;}", "a", {{prop::x1, 1}}},  // the first block of a name counts
      {"a:{tip-text:'three little words';}", "a", {{prop::tip_text, "threelittlewords"}}},
      {"a:{width:5;", "a", {{prop::width, 5}}},  // an unclosed block ends with the text
      {"a:{tween_from:3;UNUSED3:1;}", "a", {{prop::tween_from, 3}, {prop::unused3, 1}}},
  };
  for (const Case& c : cases) {
    // A fresh dictionary for each case matters because many cases reuse the name a, and the first
    // block of a name is the one that counts.
    int d = w.new_style_dictionary();
    w.wle_parse_styles(c.section, d, w.global_constants());
    int m = w.wle_find_style(d, c.block);
    // An empty block such as overlay:{} must still be found, so this separates "found but empty"
    // from "not found" before the map is dereferenced.
    ASSERT_NE(m, -1) << c.section;
    // The whole map is compared, so an extra entry fails the case just as a missing one does.
    EXPECT_EQ(*w.style_map(m), c.expected) << c.section << " / " << c.block;
  }
}

// Every name of the table but "children" is a style entry, references included.
TEST_F(StylesTest, EveryPropertyButChildrenIsAnEntry) {
  // Starts at 1 because index 0 is the name left out, children.
  for (int i = 1; i < kPropertyCount; ++i) {
    const std::string name(property_name(i));
    const int d = w.new_style_dictionary();
    // -1 is used since it suits both kinds of property: plain ones store it as a number, and those
    // that refer to a live object, such as surface, accept it as "none". An empty string from
    // fatal_of means that no fatal error was raised.
    EXPECT_EQ(fatal_of([&] { w.wle_parse_styles("a:{" + name + ":-1;}", d, w.global_constants()); }), "")
        << name;
    const StyleMap* m = w.style_map(w.wle_find_style(d, "a"));
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->at(i), Value(-1)) << name;
  }
}

// Pins the exact text of the fatal messages. The value list reader quotes the input from the
// offending character on, so a:b:c; reports ":c;". The position for a surplus brace counts from 1:
// in a:{}} the last brace is character 5.
TEST_F(StylesTest, ErrorsOfTokensConstantsAndStyles) {
  const int g = w.global_constants();
  // Builds an action without running it, so the parse happens later inside fatal_of, where its
  // message can be caught. The dictionary is also made at that moment, which gives each action its
  // own. The text pointer is copied into the action, so it has to outlive the call; string
  // literals do.
  auto styles = [&](const char* text) {
    return [this, text, g] { w.wle_parse_styles(text, w.new_style_dictionary(), g); };
  };
  struct Case {
    std::function<void()> action;
    std::string message;
  };
  // The -1 passed in place of a table id means that no constants are available, which is a
  // different error from a name the table lacks. The reference properties get numbers that belong
  // to no live object here.
  const Case cases[] = {
      {[&] { w.wle_parse_valuelist("a:b:c;", g); }, "KVWML: Unexpected token ':' near :c;"},
      {[&] { w.wle_parse_valuelist("a\"b:1;", g); }, "KVWML: Unexpected token '\"' near \"b:1;"},
      {[&] { w.wle_parse_valuelist("a:@nope;", g); }, "Constant does not exist: @nope"},
      {[&] { w.wle_parse_value("@c_text", -1); }, "Cannot use constants here: @c_text"},
      {[&] { w.wle_find_style(w.new_style_dictionary(), "nope"); }, "Undefined style name 'nope'"},
      {styles("width: 5;"), "Error while parsing styles: property 'width' out of bounds: 'width: 5;'"},
      {styles("a:{}}"), "Error while parsing styles: too many } at pos 5 in code a:{}}"},
      {styles("a:{colour:1;}"), "Unknown parameter: colour"},
      {styles("a:{children:1;}"), "Unknown parameter: children"},
      {styles("a:{surface:1;}"), "Property surface takes -1 or a live surface, not 1"},
      {styles("a:{on-hover:99;}"), "Property on-hover takes -1 or a live state style, not 99"},
      {styles("a:{child-cache:99;}"), "Property child-cache takes -1 or a live subtree cache row, not 99"},
      {styles("a:{x1:@nope;}"), "Constant does not exist: @nope"},
      // An entry without ":" has an empty name; the reader always advances.
      {styles("a:{x1:1;}b"), "Error while parsing styles: property '' out of bounds: 'a:{x1:1;}b'"},
      {styles("a:{x1:1;} b c"), "Error while parsing styles: property '' out of bounds: 'a:{x1:1;} b c'"},
      {styles("a:{width;}"), "Unknown parameter: "},
      {styles("a:{width}"), "Error while parsing styles: missing ';' after property ''"},
      {styles("a:{width:5}"), "Error while parsing styles: missing ';' after property 'width'"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatal_of(c.action), c.message);
}

// A window takes its constants when it loads, so the order of the three loads around
// wle_set_constant is the point of the test. The window loaded before the change keeps 1787748 and
// the one loaded after it gets 0.
TEST_F(StylesTest, WindowConstantsAreCopiedAtLoad) {
  const char* doc =
      "<styles>t:{color:@c_text;}</styles><layout><label name[l] style[t]>@c_text</label></layout>";
  // The document's own constants section overrides the global value for this window, in the style
  // and in the label text alike, where the number 7 shows up as the string "7".
  int own = w.wle_load(std::string("<constants>@c_text:7;</constants>") + doc);
  int before = w.wle_load(doc);
  // The name is given without the "@" that the table key and the documents carry.
  w.wle_set_constant("c_text", 0);
  int after = w.wle_load(doc);
  EXPECT_EQ(w.num(own, prop::color), 7);
  EXPECT_EQ(w.get(own, prop::text), Value("7"));
  EXPECT_EQ(w.num(before, prop::color), 1787748);
  EXPECT_EQ(w.num(after, prop::color), 0);
  EXPECT_EQ(w.constant_map(w.wle_get_constantdata(before))->at("@c_text"), Value(1787748));
  // Overriding one constant does not hide the others: the window's table still holds the built-in
  // names.
  EXPECT_EQ(w.constant_map(w.wle_get_constantdata(own))->at("@txt_login"), Value("Login"));
}

// Adding, removing or changing a built-in constant means editing this table too.
TEST_F(StylesTest, GlobalConstantsHoldTheFortyBuiltIns) {
  struct Case {
    const char* name;
    Value value;
  };
  const Case cases[] = {
      {"@c_fault_color", 255},
      {"@c_good_color", 32768},
      {"@c_hover_color", 10066329},
      {"@c_textbox_color", 16777215},
      {"@c_button1", 5289979},
      {"@c_button2", 4761058},
      {"@c_buttonhover1", 9490940},
      {"@c_buttonhover2", 8568035},
      {"@c_buttondisable", 14540253},
      {"@c_border", 1469862},
      {"@c_background1", 16645629},
      {"@c_background2", 15000804},
      {"@c_selection", 9813463},
      {"@c_text", 1787748},
      {"@c_grey_text", 13421772},
      {"@c_scrollbar", 8947848},
      {"@f_title", -2},
      {"@f_text", -3},
      {"@f_small", -4},
      {"@txt_registration", "Registration"},
      {"@txt_username", "Username"},
      {"@txt_guest", "Guest_"},
      {"@txt_password", "Password"},
      {"@txt_repeat_password", "Repeat password"},
      {"@txt_email", "E-mail"},
      {"@txt_register", "Register"},
      {"@txt_cancel", "Cancel"},
      {"@txt_registration_complete", "Registration Complete"},
      {"@txt_you_can_now_login", "You can now login with your username and password!"},
      {"@txt_login", "Login"},
      {"@txt_tos", "By using Kivelo Server you agree to the terms of use. See www.kivelo.net for more info."},
      {"@txt_achievements", "Achievements"},
      {"@txt_reached", "reached"},
      {"@txt_not_reached", "not reached"},
      {"@txt_statistics", "Statistics"},
      {"@txt_updating_game", "Updating game..."},
      {"@txt_friends", "Friends"},
      {"@txt_online", "online"},
      {"@txt_offline", "offline"},
      {"@txt_achievement_get", "Achievement get"},
  };
  const ConstantMap& g = *w.constant_map(w.global_constants());
  // The size check catches a built-in that is missing from the table above; the lookups below
  // catch a wrong name or value. Neither is enough alone.
  EXPECT_EQ(g.size(), std::size(cases));
  for (const Case& c : cases) {
    auto it = g.find(c.name);
    ASSERT_NE(it, g.end()) << c.name;
    EXPECT_EQ(it->second, c.value) << c.name;
  }
}
