// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontconv/console_report.h"

#include "fontconv/texts.h"

namespace q19::fontconv {

namespace {

// A text header fault names the file as typed, not upper-cased.
void HeaderMessage(Converter& cv, std::string_view name, const ReadReport& report) {
  // Turns read and write reports into console text. A read that fails before its heading yields
  // just a message or a line break; otherwise come the heading, the events in order and a closing
  // line. Stored codes go through the shared progress list, and a message between them resets its
  // column. Screen fonts are written with range marks instead of that list.
  std::string_view text = texts::kBadSyntax;
  if (report.outcome == ReadOutcome::HeaderValue) text = texts::kBadValue;
  if (report.outcome == ReadOutcome::BeforeOverflow) text = texts::kBeforeOverflow;
  if (report.outcome == ReadOutcome::BehindOverflow) text = texts::kBehindOverflow;
  cv.console.LineBreak();
  cv.console.Typed(name);
  cv.console.Text(text);
  cv.console.Number(report.line);
  cv.console.Bell();
  cv.console.LineBreak();
}

// "Искажение матрицы в строке %d. Символ %d пропущен" and its overflow twin.
void RowMessage(Console& console, std::string_view text, const CharacterEvent& e) {
  console.Text(text);
  console.Number(e.line);
  console.Text(texts::kSymbol);
  console.Number(e.code);
  console.Text(texts::kSkipped);
}

void PrintEvent(Converter& cv, const CharacterEvent& e) {
  using Kind = CharacterEvent::Kind;
  // A stored code returns before the line break and bell, so codes keep filling the current line.
  if (e.kind == Kind::Stored) return cv.progress.Add(e.code);
  Console& console = cv.console;
  console.LineBreak();
  switch (e.kind) {
    case Kind::BadCharacter:
      console.Text(texts::kBadCharacter);
      console.Number(e.code);
      console.Text(texts::kCharacterSkipped);
      break;
    case Kind::BlockSyntax:
      console.Text(texts::kBlockSyntax);
      console.Number(e.line);
      console.Text(texts::kCharacterSkipped);
      break;
    case Kind::BlockValue:
      console.Text(texts::kBlockValue);
      console.Typed(e.key);
      console.Text(texts::kInLine);
      console.Number(e.line);
      console.Text(texts::kCharacterSkipped);
      break;
    case Kind::DistortedRow: RowMessage(console, texts::kDistortedRow, e); break;
    case Kind::RasterOverflow: RowMessage(console, texts::kRasterOverflow, e); break;
    case Kind::Stored: break;
  }
  console.Bell();
  // The message leaves its line open; resetting the column makes the next stored code start a new
  // one.
  cv.progress.BreakLine();
}

// The console marks of the screen font writer: 000, a dot for every fifth code, 255.
void RangeMark(Console& console, int code) {
  // Code 0 also passes the test for multiples of five below, so it prints 000 and three dots.
  // Codes 5 to 250 then add fifty more.
  if (code == 0) {
    console.Code3(code);
    console.Text("..");
  }
  // Tested first because 255 is a multiple of five too and would otherwise end the line with a dot
  // instead of its number.
  if (code == 255)
    console.Code3(code);
  else if (code % 5 == 0)
    console.Put('.');
}

}  // namespace

void PrintReadReport(Converter& cv, std::string_view name, std::string_view kind, const ReadReport& report) {
  // These outcomes return here, so no heading is printed and the report's events are not shown.
  switch (report.outcome) {
    case ReadOutcome::NotFound: return FileMessage(cv, name, texts::kNotFound);
    case ReadOutcome::NotLaserJet: return FileMessage(cv, name, texts::kNotLaserJet);
    case ReadOutcome::BadDescriptor: return FileMessage(cv, name, texts::kBadFontDescriptor);
    case ReadOutcome::HeaderSyntax:
    case ReadOutcome::HeaderValue:
    case ReadOutcome::BeforeOverflow:
    case ReadOutcome::BehindOverflow: return HeaderMessage(cv, name, report);
    case ReadOutcome::NoLines: return cv.console.LineBreak();
    default: break;
  }
  Heading(cv, texts::kReading, name, kind, texts::kCodesRead);
  // Puts the column at its limit, so the first code starts on the line below the heading.
  cv.progress.Start();
  for (const CharacterEvent& e : report.events) PrintEvent(cv, e);
  // Judged after the events, so codes read before the fault stay listed. The messages bring their
  // own leading line break; the other outcomes need one here to end the list.
  switch (report.outcome) {
    case ReadOutcome::TooShort: return FileMessage(cv, name, texts::kTooShort);
    case ReadOutcome::TooLong: return FileMessage(cv, name, texts::kTooLong);
    case ReadOutcome::OutOfMemory: return Message(cv, texts::kOutOfMemory);
    default: return cv.console.LineBreak();
  }
}

void PrintWriteReport(Converter& cv, std::string_view name, std::string_view kind, const WriteReport& report) {
  // Prints nothing at all, not even a line break.
  if (report.outcome == WriteOutcome::Declined) return;
  if (report.outcome == WriteOutcome::CannotCreate) return FileMessage(cv, name, texts::kCannotWrite);
  const bool unfinished = report.outcome == WriteOutcome::Unfinished;
  Heading(cv, texts::kWriting, name, kind, texts::kCodesWritten);
  if (report.format != FontFormat::Screen) {
    cv.progress.Start();
    for (int code : report.codes) cv.progress.Add(code);
    // Message starts with a line break, which also ends the list of codes.
    if (unfinished) return Message(cv, texts::kWriteUnfinished);
    return cv.console.LineBreak();
  }
  // The marks stand for every cell written, with a glyph or without; a failure on closing
  // comes after the whole line.
  cv.console.LineBreak();
  // `cells` is a count, so with 100 cells the codes run from 0 to 99 and the last dot stands for
  // 95.
  for (int code = 0; code < report.cells; ++code) RangeMark(cv.console, code);
  // Short of 256 cells the line breaks off without its 255, and the message's own line break ends
  // it. With all 256 the line is ended first, and the message then follows after an empty line.
  if (unfinished && report.cells < 256) return Message(cv, texts::kWriteUnfinished);
  cv.console.LineBreak();
  if (unfinished) Message(cv, texts::kWriteUnfinished);
}

}  // namespace q19::fontconv
