/*
 * Feeds small markup strings and whole window documents to the layout parser and checks the
 * element tree, properties, texts and error messages that come out. Most cases go through one
 * helper, which parses a bare layout against a small style dictionary built anew for each test.
 * The later ones use the document loader, where constants, styles and layout come as sections of
 * one string. Failures are read as exact message texts, so rewording a message or changing how
 * positions are counted breaks the tables here.
 */
#include <gtest/gtest.h>

#include <functional>

#include "layout_fixture.h"

using namespace wle;
using plat::Value;

// The styles overlap on purpose: w1 and w2 both set width, w2 and h both set alpha, so a test can
// tell which was applied last.
struct MarkupTest : LayoutTest {
  MarkupTest() {
    dict = w.new_style_dictionary();
    w.wle_parse_styles("w1:{width:10;}w2:{width:20;alpha:0.5;}h:{alpha:0.3;}", dict, w.global_constants());
  }
  int parse(const std::string& markup, int parent = -1) {
    // With parent left at -1 the result stands on its own. The id returned is that of the last
    // top-level element, or -1 if there is none.
    return w.wle_parse_layout(markup, dict, w.global_constants(), parent);
  }
  std::string text(int e) const { return w.get(e, prop::text).text(); }
  int kid(int e, size_t i) { return w.children(e)->at(i); }
  int dict = -1;
};

// A text counts only if the next tag closes an element. A and C stand before opening tags and are
// dropped, so the container ends up with E alone.
TEST_F(MarkupTest, TextsGoToTheElementTheyClose) {
  int root = parse("<container>A<label>  B </label>C<button>\\@D</button>E</container>");
  ASSERT_EQ(w.children(root)->size(), 2u);
  EXPECT_EQ(text(kid(root, 0)), "B ");  // leading blanks go, trailing stay
  EXPECT_EQ(text(kid(root, 1)), "@D");
  EXPECT_EQ(text(root), "E");
  EXPECT_EQ(w.get(kid(root, 1), prop::tag_name), Value("button"));

  struct Case {
    const char* markup;
    const char* text;
  };
  // Line breaks vanish while a tab stays, and a bare slash is dropped. A backslash keeps the
  // special character after it, but before an ordinary one such as q the backslash itself stays in
  // the text.
  const Case cases[] = {
      {"<label>Hi</label>", "Hi"},           {"<label>@txt_login</label>", "Login"},
      {"<label>a\r\nb\tc</label>", "ab\tc"}, {"<label>\\<b\\>\\/\\\\\\[\\]\\,\\q</label>", "<b>/\\[],\\q"},
      {"<label>a/b</label>", "ab"},
  };
  for (const Case& c : cases) EXPECT_EQ(text(parse(c.markup)), c.text) << c.markup;
  int outer = parse("<container><label>A</label><button>B</button>C</container>");
  EXPECT_EQ(text(kid(outer, 1)), "B");
  EXPECT_EQ(text(outer), "C");
}

TEST_F(MarkupTest, ParametersApplyInOrder) {
  // Later entries win: name ends as b, and width goes from 10 (w1) to 20 (w2). A state parameter
  // such as hover does not merge its list: the slot ends with h alone, so w1's width is missing
  // from it.
  int e = parse("<label name[a, b] style[w1, w2] hover[w1, h] property[x1=3, y1=@c_text]>x</label>");
  EXPECT_EQ(w.get(e, prop::name), Value("b"));
  EXPECT_EQ(w.num(e, prop::width), 20);
  EXPECT_EQ(w.num(e, prop::alpha), 0.5);
  EXPECT_EQ(w.num(e, prop::x1), 3);
  EXPECT_EQ(w.num(e, prop::y1), 1787748);
  // The slot holds its own copy of the second style.
  int slot = static_cast<int>(w.num(e, prop::on_hover));
  EXPECT_NE(slot, w.wle_find_style(dict, "h"));
  EXPECT_EQ(*w.style_map(slot), (StyleMap{{prop::alpha, 0.3}}));

  // The slot keeps its copy when the dictionary's style changes.
  (*w.style_map(w.wle_find_style(dict, "h")))[prop::alpha] = 0.9;
  EXPECT_EQ(*w.style_map(slot), (StyleMap{{prop::alpha, 0.3}}));
  // The property parameter stands after the style, so its 7 replaces the 20 from w2.
  int g = parse("<label style[w1,w2] property[width=7]></label>");
  EXPECT_EQ(w.num(g, prop::width), 7);
  // An unused state slot reads -1, so counting the others shows that each spelling, with or
  // without "on", fills exactly one slot.
  for (const char* p : {"onopen", "close", "onspecial", "unspecial", "extrawindow", "onunextrawindow",
                        "error", "onunerror"}) {
    int h = parse(std::string("<label ") + p + "[h]></label>");
    int n = 0;
    for (int s : kStateSlots) n += w.num(h, s) != -1;
    EXPECT_EQ(n, 1) << p;
  }
}

TEST_F(MarkupTest, TagFormsAndTreeShape) {
  // "<label/>" reads as a closing tag for a label.
  int label = parse("<label>x<label/>");
  EXPECT_EQ(text(label), "x");

  // The blank matters for a tag without parameters: "<arrow />" is a complete element, whereas
  // "<arrow/>" would read as a closing tag. After a parameter, as in the textbox, no blank is
  // needed. The line break and tab between tags create no element.
  int root = parse(
      "<canvas name[r]>\r\n\t<textbox name[a]/><multielement><arrow /><scrollbox></scrollbox>"
      "</multielement></canvas>");
  ASSERT_GE(root, 0);
  EXPECT_EQ(w.num(root, prop::element_type), type::canvas);
  ASSERT_EQ(w.children(root)->size(), 2u);
  EXPECT_EQ(w.num(kid(root, 0), prop::element_type), type::textbox);
  int row = kid(root, 1);
  EXPECT_EQ(w.num(row, prop::element_type), type::multielement);
  EXPECT_EQ(w.num(kid(row, 0), prop::element_type), type::arrow);
  EXPECT_EQ(w.num(kid(row, 1), prop::element_type), type::scrollbox);

  EXPECT_EQ(parse("just text"), -1);
  int second = parse("<label>a</label><label>b</label>");  // the last top-level element is the root
  EXPECT_EQ(text(second), "b");
}

// "property" reaches every name of the table, references included.
TEST_F(MarkupTest, PropertyParameterTakesEveryName) {
  // -1 is used because reference properties such as children or surface refuse any number that is
  // not live, but accept -1 as "none".
  for (int i = 0; i < kPropertyCount; ++i) {
    const std::string name(property_name(i));
    int root = -1;
    EXPECT_EQ(fatal_of([&] { root = parse("<canvas><label property[" + name + "=-1] /></canvas>"); }), "")
        << name;
    ASSERT_GE(root, 0) << name;
    EXPECT_EQ(w.get(kid(root, 0), i), Value(-1)) << name;
  }
}

// Tab runs in a ring, Enter ends at the last box with -1. The chain is written over what the
// markup set, so the 77 is lost, and the label between the boxes is skipped.
TEST_F(MarkupTest, TextBoxesChainInDocumentOrder) {
  int root =
      parse("<canvas><textbox name[a] property[next-tab=77]/><label>x</label><textbox name[b]/></canvas>");
  int a = w.wle_find(root, "a"), b = w.wle_find(root, "b");
  EXPECT_EQ(w.num(a, prop::next_tab), b);
  EXPECT_EQ(w.num(a, prop::next_enter), b);
  EXPECT_EQ(w.num(b, prop::next_tab), a);
  EXPECT_EQ(w.num(b, prop::next_enter), -1);
  int alone = parse("<canvas><textbox name[c]/></canvas>");
  int c = w.wle_find(alone, "c");
  EXPECT_EQ(w.num(c, prop::next_tab), c);
  EXPECT_EQ(w.num(c, prop::next_enter), -1);
}

TEST_F(MarkupTest, ErrorsAreReportedWithTheirTexts) {
  struct Case {
    std::string markup;
    std::string message;
  };
  // Lines count from 0, positions from 1 up to and including the character that revealed the
  // error: "<label name>" is 12 characters long and fails on its last, hence position 12.
  const Case cases[] = {
      {"<lable>x</lable>", "Unknown tag name: 'lable' at line 0: ble>x</lable> (1)"},
      {"\n<lable x>", "Unknown tag name: 'lable' at line 1: ble x> (1)"},
      {"<label name>", "KVWLS: Unfinished tagname label at position 12 near parameter name name"},
      {"<label name[a>", "KVWLS: Unfinished parameter label at position 14 near parameter name name"},
      {"<label>x</button>", "KVWLS: Wrong closing tag for 'label': button' at line 0: ton> (2)"},
      {"<label>a[b</label>", "Unexpected token '['"},
      {"<label>a,b</label>", "Unexpected token ','"},
      {"<label>a]b</label>", "Unexpected token ','"},
      {"<label colour[w1]>x</label>", "Unknown parameter name 'colour'"},
      {"<label hover[nope]>x</label>", "Undefined style name 'nope'"},
      {"<label>@nope</label>", "Constant does not exist: @nope"},
      {"<label property[nope=1]>x</label>", "Trying to access element nope"},
      {"<label property[width]>x</label>", "Trying to access element "},
      {"<label property[children=99]>x</label>", "Property children takes -1 or a live child list, not 99"},
      {"<label property[surface=1]>x</label>", "Property surface takes -1 or a live surface, not 1"},
      {"<label property[on-hover=7]>x</label>", "Property on-hover takes -1 or a live state style, not 7"},
      {"<label>x</label style[nope]>", "Undefined style name 'nope'"},  // closing tags read parameters too
      // Malformed markup is reported, never loaded as a wrong tree.
      {"<canvas><label>x</label>", "KVWLS: Unclosed tag canvas at end of layout"},
      {"<canvas></canvas><label", "KVWLS: Unclosed tag label at end of layout"},
      {"</label>", "KVWLS: Unexpected closing tag label at position 8"},
      {"<canvas></label /></canvas>", "KVWLS: Malformed tag label at position 18"},
      // A "<" inside a tag goes on with the tag's name.
      {"<label name[a] <button>", "Unknown tag name: 'labelbutton' at line 0: ton> (1)"},
      {"<canvas <label x>", "Unknown tag name: 'canvaslabel' at line 0: bel x> (1)"},
      {"<label>a>b</label>", "KVWLS: Unexpected token '>' at position 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatal_of([&] { parse(c.markup); }), c.message) << c.markup;
  // A missing style dictionary is fatal by itself, even though this markup names no style.
  EXPECT_EQ(fatal_of([&] { w.wle_parse_layout("<label/>", -1, -1, -1); }),
            "Style data is -1 (not found). Please check your parameters to wle_parse_layout");
}

TEST_F(MarkupTest, AFailedParseLeavesNothingBehind) {
  host.engine.log().on_fatal([](const std::string&) {});  // the handler returns: the parse stops
  int list = parse("<container></container>");
  int keep = parse("<label>keep</label>");
  w.wle_add(list, keep);
  // Taken after both setup parses, so the difference below comes from the failing parse alone.
  size_t free_before = w.free_ids().size();
  // Five elements exist when @nope fails, counting the label whose text it is. All must be
  // released and none may stay attached to the list passed as parent. Each took a new id, so the
  // free list grows by exactly five.
  EXPECT_EQ(parse("<label>a</label><textbox /><canvas><label>b</label></canvas><label>@nope</label>", list),
            -1);
  EXPECT_EQ(*w.children(list), (ChildList{keep}));
  EXPECT_EQ(w.free_ids().size(), free_before + 5);
  EXPECT_EQ(host.engine.log().fatals().back(), "Constant does not exist: @nope");
}

TEST_F(MarkupTest, ReplaceChildrenFillsAndMarksTheWindow) {
  int root = w.wle_load(
      "<styles>row:{height:20;}</styles><layout><canvas name[w]><container name[list]>"
      "<label>old</label></container><textbox name[t]/></canvas></layout>");
  ASSERT_GE(root, 0);
  int list = w.wle_find(root, "list");
  // Gives the list a child cache, and the next line clears the window's changed mark, so the
  // checks below can see the replacement reset the one and set the other.
  w.wle_build_cache(list);
  w.set(root, prop::content_changed, 0);
  // The style row comes from the window's own styles section, so the replacement must still find
  // the dictionary made at load.
  w.wle_replace_children(root, list, "<label style[row]>a</label><textbox /><label>@txt_friends</label>");
  ASSERT_EQ(w.children(list)->size(), 3u);
  EXPECT_EQ(text(kid(list, 0)), "a");
  EXPECT_EQ(w.num(kid(list, 0), prop::height), 20);
  EXPECT_EQ(text(kid(list, 2)), "Friends");
  EXPECT_EQ(w.num(kid(list, 1), prop::next_tab), kid(list, 1));  // a chain of its own
  EXPECT_EQ(w.num(root, prop::child_cache), -1);
  EXPECT_EQ(w.num(list, prop::child_cache), -1);
  EXPECT_EQ(w.num(root, prop::content_changed), 1);
  EXPECT_EQ(w.num(list, prop::content_changed), 1);
  // Empty markup is valid here and just clears the list, whereas loading a document without an
  // element is fatal.
  w.wle_replace_children(root, list, "");
  EXPECT_TRUE(w.children(list)->empty());
}

TEST_F(MarkupTest, DocumentsLoadWhateverTheSectionOrder) {
  // The layout uses a style and a constant defined after it, and the style uses that constant too.
  // The quoted '1' stays a string all the way into x-offset.
  int a = w.wle_load(
      "<layout><label style[s]>@k</label></layout><styles>s:{x-offset:@k;}</styles>"
      "<constants>@k:'1';</constants>");
  ASSERT_GE(a, 0);
  EXPECT_EQ(text(a), "1");
  EXPECT_EQ(w.get(a, prop::x_offset), Value("1"));
  int b = w.wle_load("<layout><label>@txt_guest</label></layout>");
  EXPECT_EQ(text(b), "Guest_");

  struct Case {
    std::string document;
    std::string message;
  };
  // Order is free between sections but not within the constants: a refers to @b before @b is
  // defined and fails. A closing tag ahead of its opening one makes the section malformed.
  const Case cases[] = {
      {"", "KVWLS: No element in layout"},
      {"<layout>  </layout>", "KVWLS: No element in layout"},
      {"<styles>a:{}<layout><label/></layout>", "KVWML: Malformed section <styles>"},
      {"</layout><layout>", "KVWML: Malformed section <layout>"},
      {"<constants>a:b:c;</constants><layout><label></label></layout>",
       "KVWML: Unexpected token ':' near :c;"},
      {"<constants>a:@b;@b:1;</constants><layout><label></label></layout>", "Constant does not exist: @b"},
      {"<layout><canvas><label>x</label></layout>", "KVWLS: Unclosed tag canvas at end of layout"},
  };
  for (const Case& c : cases) EXPECT_EQ(fatal_of([&] { w.wle_load(c.document); }), c.message) << c.document;
}

TEST_F(MarkupTest, WindowFontsAreMadeOnceAtTheFirstLoad) {
  EXPECT_EQ(w.window_fonts().title, -1);
  w.wle_load("<layout><label>x</label></layout>");
  // This is a copy, so comparing it after the second load shows whether that load made new fonts.
  WindowFonts f = w.window_fonts();
  const plat::FontInfo* title = host.engine.resources().font(f.title);
  const plat::FontInfo* text = host.engine.resources().font(f.text);
  const plat::FontInfo* small = host.engine.resources().font(f.small);
  ASSERT_TRUE(title && text && small);
  EXPECT_EQ(title->family, "Arial Black");
  EXPECT_EQ(title->size, 24);
  EXPECT_TRUE(title->bold);
  EXPECT_EQ(text->family, "Verdana");
  EXPECT_EQ(text->size, 16);
  EXPECT_FALSE(text->bold);
  EXPECT_EQ(small->size, 10);
  EXPECT_TRUE(small->bold);
  EXPECT_FALSE(title->italic);
  w.wle_load("<layout><label>x</label></layout>");
  EXPECT_EQ(w.window_fonts().title, f.title);
  // Negative numbers such as -2 and -4 stand for the window fonts, while an ordinary font id like
  // 5 passes through unchanged.
  EXPECT_EQ(w.resolve_font(-2), f.title);
  EXPECT_EQ(w.resolve_font(-4), f.small);
  EXPECT_EQ(w.resolve_font(5), 5);
}
