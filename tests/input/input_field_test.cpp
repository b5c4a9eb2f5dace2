#include "input/input_field.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

struct Case {
  Text line;
  Text field;
};

void expect_fields(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE("typed line \"" + c->line + "\"");
    EXPECT_EQ(first_input_field(c->line), c->field);
  }
}

TEST(FirstInputField, WorkedExamples) {
  const Case cases[] = {
      {"", ""},           {"   ", ""},         {"12", "12"},         {"  12  ", "12"},
      {"3,5", "3"},       {" -2 , 7", "-2"},   {",5", ""},           {"1 2,3", "1 2"},
      {"\"1,5\"x", "1,5"}, {"\"abc", "abc"},    {"ab\"c,d", "ab\"c"}, {" \" 7 \"", " 7 "},
  };
  expect_fields(std::begin(cases), std::end(cases));
}

TEST(FirstInputField, QuotedFields) {
  const Case cases[] = {
      {"\"\"", ""},                 // empty quotes
      {"\"", ""},                   // a lone quote takes the empty rest of the line
      {"\"  \"", "  "},             // inner blanks at both ends are kept
      {"\"1, 2, 3", "1, 2, 3"},     // unclosed: the rest of the line, commas included
      {"\"a\"\"b\"", "a"},          // whatever follows the closing quote is ignored
      {"   \"x\",\"y\"", "x"},
      {"\"a\tb \" ", "a\tb "},
  };
  expect_fields(std::begin(cases), std::end(cases));
}

TEST(FirstInputField, PlainFields) {
  const Case cases[] = {
      {"  ,", ""},                  // a comma first gives the empty field
      {"7   ,8", "7"},              // trailing blanks go
      {"\t7\t", "\t7\t"},           // a tab is no blank here
      {"7\"", "7\""},               // a quote inside a plain field is ordinary
      {"a b c", "a b c"},
      {Text("1\0" "2,3", 5), Text("1\0" "2", 3)},
      {"1;2", "1;2"},
  };
  expect_fields(std::begin(cases), std::end(cases));
}

TEST(FirstInputField, LongLines) {
  const Text digits(10000, '9');
  EXPECT_EQ(first_input_field(digits), digits);
  EXPECT_EQ(first_input_field(Text(9999, ' ') + "5"), "5");
  EXPECT_EQ(first_input_field("\"" + Text(9999, ',')), Text(9999, ','));
}

}  // namespace
}  // namespace qv
