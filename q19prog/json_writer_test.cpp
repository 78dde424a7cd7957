// SPDX-License-Identifier: GPL-3.0-or-later
#include "q19prog/json_writer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace q19::q19prog {
namespace {

// `json` is the expected text with its quotes. `text` is a view so that a case can give a length
// and hold a 00 byte.
struct QuoteCase {
  std::string_view text;
  std::string_view json;
};

TEST(JsonWriterTest, StringsAreUtf8AsTheyStandAndOtherBytesComeBack) {
  const QuoteCase cases[] = {
      {"chip.bin", R"("chip.bin")"},
      {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.bin", "\"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB.bin\""},  // файл.bin
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\"\xE2\x82\xAC \xF0\x9F\x98\x80\""},           // 3 and 4 bytes
      {"a\"b\\c", R"("a\"b\\c")"},
      {std::string_view("\n\t\r\x01\x1F\x7F\0", 7), "\"\\n\\t\\r\\u0001\\u001f\x7F\\u0000\""},
      // A Latin-1 name (or any other bytes): each byte outside UTF-8 as U+DC00 + it.
      {"caf\xE9.bin", R"("caf\uDCE9.bin")"},
      {"\xAF\xE0\xAE", R"("\uDCAF\uDCE0\uDCAE")"},  // CP866
      {"\xC0\xAF", R"("\uDCC0\uDCAF")"},          // an overlong '/'
      {"\xED\xA0\x80", R"("\uDCED\uDCA0\uDC80")"},  // a surrogate written as UTF-8
      {"\xF4\x90\x80\x80", R"("\uDCF4\uDC90\uDC80\uDC80")"},  // past U+10FFFF
      {"ok\xD1", R"("ok\uDCD1")"},                           // cut short
  };
  for (const QuoteCase& c : cases) {
    JsonWriter json;
    // The same string as a member and as an array element, since Member() and Value() each have to
    // send it through String().
    json.Open().Member("file", c.text).OpenArray("names").Value(c.text).CloseArray().Close();
    const std::string want = "{\"file\":" + std::string(c.json) + ",\"names\":[" + std::string(c.json) + "]}";
    EXPECT_EQ(json.Text(), want) << c.json;
    EXPECT_EQ(IsUtf8(c.text), c.json.find("\\uDC") == std::string_view::npos) << c.json;
    if (IsUtf8(c.text)) {  // the text is JSON that gives the string back
      EXPECT_EQ(nlohmann::json::parse(json.Text())["file"].get<std::string>(), std::string(c.text)) << c.json;
    }
  }
}

// "z" before "a" shows that members are not sorted, and 4294967295 that a value beyond 32 signed
// bits keeps its sign.
TEST(JsonWriterTest, MembersKeepTheirOrderAndNumbersAreNumbers) {
  JsonWriter json;
  json.Open()
      .Member("z", std::int64_t{4294967295})
      .Member("a", 12.5)
      .Member("seconds", 0.1234567891)
      .Member("ok", false)
      .Null("reason")
      .Open("range")
      .Member("start", std::int64_t{0})
      .Member("length", std::int64_t{8192})
      .Close()
      .OpenArray("list")
      .Open()
      .Member("address", std::int64_t{-1})
      .Close()
      .Value(std::int64_t{7})
      .CloseArray()
      .Member("last", "x")
      .Close();
  EXPECT_EQ(json.Text(),
            R"({"z":4294967295,"a":12.5,"seconds":0.123457,"ok":false,"reason":null,)"
            R"("range":{"start":0,"length":8192},"list":[{"address":-1},7],"last":"x"})");
}

TEST(JsonWriterTest, AStringHoldingTheMarkIsItselfAgain) {
  JsonWriter json;
  // The first string has the very form of the mark for index 0, and is itself stored at index 0;
  // "b" takes index 1. The literal is split because "\x010" would be read as one escape.
  json.Open().Member("a", "\x01" "0\x01").Member("b", "\xFF").Close();
  EXPECT_EQ(json.Text(), R"({"a":"\u00010\u0001","b":"\uDCFF"})");
}

}  // namespace
}  // namespace q19::q19prog
