// SPDX-License-Identifier: GPL-3.0-or-later
// Every text cardchk shows, one table per language. The two programs differ only in the
// table they are built with; positions, colours and widths are the same for both.
#pragma once

#include <array>
#include <string_view>

#include "cardchk/pin_level.h"
#include "charset/cp866.h"

namespace q19::cardchk {

struct Texts {
  // Attention box.
  std::string_view attentionHeader;
  std::array<std::string_view, 3> attentionLines;
  // Title, two blanks and the maker's notice, in one line.
  std::string_view bannerLine;
  std::string_view bottomLine;

  // Automatic tests.
  std::string_view testWindowHeader;
  std::string_view test01;
  std::array<std::string_view, 3> dumpLabels;  // "    A=", ", B=", ", C="
  std::string_view portCError;
  std::string_view portBError;
  std::string_view test02;
  std::string_view mustBe;
  std::string_view here;
  std::array<std::string_view, 3> valueLabels;  // "   A = ", ", B = ", ", C = "
  std::string_view test03;
  std::string_view noSupply;
  std::string_view wrongSupply;  // followed by the value read
  std::string_view verdict;

  // Voltage check screen.
  std::string_view checkHeader;
  std::string_view note;
  std::string_view legendTitle;
  std::string_view groundLabel;
  std::string_view legendSwatch;
  std::array<std::string_view, kLevelCount> legend;  // PinLevel order
};

namespace texts_detail {
using charset::operator""_cp;

inline constexpr std::array<std::string_view, 3> kDumpLabels = {"    A="_cp, ", B="_cp, ", C="_cp};
inline constexpr std::array<std::string_view, 3> kValueLabels = {"   A = "_cp, ", B = "_cp,
                                                                 ", C = "_cp};
inline constexpr std::string_view kGroundLabel = "┴ GND"_cp;
inline constexpr std::string_view kLegendSwatch = " X"_cp;
// The supply legends read the same in both languages. "Ў" is the byte 0xF6, the range sign.
inline constexpr std::string_view kLegendVcc5 = " - Vcc 5v       (4.9v Ў 5.3v);"_cp;
inline constexpr std::string_view kLegendVcc6 = " - Vcc 6v       (5.9v Ў 6.3v);"_cp;
inline constexpr std::string_view kLegendVpp12 = " - Vpp 12.5v    (12.4v Ў 12.8v);"_cp;
inline constexpr std::string_view kLegendVpp21 = " - Vpp 21v      (20.5v Ў 21.5v);"_cp;
inline constexpr std::string_view kLegendVpp25 = " - Vpp 25v      (24v Ў 26v)."_cp;

inline constexpr Texts kEnglish = {
    .attentionHeader = " Attention! "_cp,
    .attentionLines = {"Remove chip from socket,"_cp, "if it is there."_cp,
                       "Press any key for begin"_cp},
    .bannerLine = "Test program v1.2 for Q19 programmer  (c) Q19 Software Group, 1993-94"_cp,
    .bottomLine = "CR - continue, ESC - stop"_cp,
    .testWindowHeader = " Standalone tests "_cp,
    .test01 = "01. Initial reading of 8255 registers."_cp,
    .dumpLabels = kDumpLabels,
    .portCError = "*** Error in C register."_cp,
    .portBError = "*** Not 00 in B register."_cp,
    .test02 = "02. Read/Write test of 8255 registers."_cp,
    .mustBe = "Must be:"_cp,
    .here = "Here:"_cp,
    .valueLabels = kValueLabels,
    .test03 = "03. Vcc on."_cp,
    .noSupply = "*** Vcc source is damaged."_cp,
    .wrongSupply = "*** Wrong contents of B register: "_cp,
    .verdict = "Q19 device is defective"_cp,
    .checkHeader = " Check voltage "_cp,
    .note = " All measures are relative to pin 16"_cp,
    .legendTitle = "Description:"_cp,
    .groundLabel = kGroundLabel,
    .legendSwatch = kLegendSwatch,
    .legend = {" - logical 0 (0 Ў +0.8v);"_cp, " - logical 1(2.4v Ў Vcc);"_cp, kLegendVcc5,
               kLegendVcc6, kLegendVpp12, kLegendVpp21, kLegendVpp25},
};

// "регистре С" ends in the Cyrillic С (U+0421) and "регистра В" in the Cyrillic В (U+0412),
// written as escapes so that no one mistakes them for the Latin letters; "Регистр B" is Latin.
inline constexpr Texts kRussian = {
    .attentionHeader = " Внимание! "_cp,
    .attentionLines = {"Удалите интегральную схему из панельки,"_cp, "если она там находится."_cp,
                       "Начало работы - любой клавишей"_cp},
    .bannerLine = "Тестовая программа v1.2 для программатора Q19  (c) Группа Q19 Софт, 1993-94."_cp,
    .bottomLine = "CR - продолжение проверок, ESC - конец"_cp,
    .testWindowHeader = " Автономные тесты "_cp,
    .test01 = "01. Начальное чтение регистров 8255."_cp,
    .dumpLabels = kDumpLabels,
    .portCError = "*** Ошибка в регистре \u0421."_cp,
    .portBError = "*** Регистр B - не 00."_cp,
    .test02 = "02. Тест записи/чтения регистров 8255."_cp,
    .mustBe = "Надо:"_cp,
    .here = "Есть:"_cp,
    .valueLabels = kValueLabels,
    .test03 = "03. Включаем Vcc."_cp,
    .noSupply = "*** Неисправен источник Vcc."_cp,
    .wrongSupply = "*** Неверное содержимое регистра \u0412: "_cp,
    .verdict = "Программатор неисправен"_cp,
    .checkHeader = " Проверьте напряжения на выводах "_cp,
    .note = "Все напряжения  измерять относительно вывода 16"_cp,
    .legendTitle = "Обозначения:"_cp,
    .groundLabel = kGroundLabel,
    .legendSwatch = kLegendSwatch,
    .legend = {" - логический 0 (0 Ў +0.8v);"_cp, " - логическая 1 (2.4v Ў Vcc);"_cp, kLegendVcc5,
               kLegendVcc6, kLegendVpp12, kLegendVpp21, kLegendVpp25},
};

static_assert(kEnglish.bannerLine.size() == 69 && kRussian.bannerLine.size() == 76);
}  // namespace texts_detail

inline constexpr const Texts& kEnglishTexts = texts_detail::kEnglish;
inline constexpr const Texts& kRussianTexts = texts_detail::kRussian;

}  // namespace q19::cardchk
