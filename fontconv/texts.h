// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's console texts, as CP866 bytes. The build-dependent ones are in build.h.
#pragma once

#include <array>
#include <string_view>

#include "charset/cp866.h"

namespace q19::fontconv::texts {

using charset::operator""_cp;

// Supplies the fixed Russian wording for the usage box, the overwrite question, the error messages
// and the progress headings. Many entries are fragments, not whole sentences: the code that prints
// them joins them with a file name, number or value, so their leading and trailing spaces and
// punctuation are part of the layout. Literals with letters outside ASCII go through _cp; the
// plain ones are pure ASCII, whose bytes are the same in CP866.
inline constexpr std::string_view kMakerNotice = "Программы программатора Q19 для Linux"_cp;

// The usage box; the lines at kUsageProgramLine, kUsageCellLine and kUsageExampleLine come
// from the build and are empty here.
inline constexpr std::size_t kUsageProgramLine = 2;
// Index 12 falls inside the table of switches: the build's line has to finish both the S entry on
// the left and, on the right, the sentence that breaks off at "ЧТЕНИЕ файлов, формат".
inline constexpr std::size_t kUsageCellLine = 12;
inline constexpr std::size_t kUsageExampleLine = 21;
// The three indexes count from 0, so inserting or removing a line above an empty entry means
// changing its constant too. With fewer than 24 initializers the array would still compile and end
// in empty views. CP866 has one byte per character, so a line put into a gap needs as many bytes
// as its neighbours to keep the right border straight.
inline constexpr std::array<std::string_view, 24> kUsage = {
    "┌────── ИСПОЛЬЗОВАНИЕ ────────────────────────────────────────────────────────┐"_cp,
    "│                                                                             │"_cp,
    "",
    "│                                                                             │"_cp,
    "│ [/switches]        Необязательный блок переключателей. Действует на файлы,  │"_cp,
    "│                    указанные после блока. Новый блок отменяет старый.       │"_cp,
    "│ [path1]FILE1.EXT и т.д. Входной (выходной) файл с необязательным маршрутом. │"_cp,
    "│                                                                             │"_cp,
    "│ Переключатели:                                                              │"_cp,
    "│    L     ЗАПИСЬ файлов в формате LaserJet.    │ Если в блоке нет ни одной   │"_cp,
    "│    T     ЗАПИСЬ файлов в текстовом формате.   │ буквы из группы 'LTS', то   │"_cp,
    "│    S     ЗАПИСЬ файлов в специальном формате  │ ЧТЕНИЕ файлов, формат       │"_cp,
    "",
    "│    I     ИГНОРИРОВАТЬ дескриптор шрифта при чтении. Если отсутствует:       │"_cp,
    "│          дескриптор шрифта из последнего файла затирает активный дескриптор.│"_cp,
    "│    O     При записи одноименные существующие файлы затираются АВТОМАТИЧЕСКИ.│"_cp,
    "│          Если отсутствует: у пользователя запрашивается разрешение.         │"_cp,
    "│ Axxx-yyy Разрешение записи или считывания только ASCII-кодов от xxx до yyy  │"_cp,
    "│          (xxx и yyy - десятичные числа). Если отсутствует: разрешены коды   │"_cp,
    "│          от 0 до 255. Примечание: Axxx-xxx можно сократить до Axxx.         │"_cp,
    "│ Пример:                                                                     │"_cp,
    "",
    "│ Пустой блок '/' перед первым файлом может быть опущен.                      │"_cp,
    "└─────────────────────────────────────────────────────────────────────────────┘"_cp,
};

// Switch blocks and the overwrite question.
inline constexpr std::string_view kSwitchFault = "Ошибка в блоке переключателей #"_cp;
// Follows the block's number and supplies the slash, which the text given to the switch parser
// does not include: block 2 with the text LX reads "#2:  /LX".
inline constexpr std::string_view kSwitchFaultTail = ":  /";
inline constexpr std::string_view kFileExists = " : файл существует. Затереть? {+/-}  "_cp;

// Messages that follow a file name.
inline constexpr std::string_view kNotFound = " : файл не найден"_cp;
inline constexpr std::string_view kCannotWrite = " : запись невозможна"_cp;
inline constexpr std::string_view kNotLaserJet = " : файл не в формате LaserJet"_cp;
inline constexpr std::string_view kBadFontDescriptor = " : ошибка в дескрипторе шрифта"_cp;
inline constexpr std::string_view kTooShort = " : файл слишком короток -- чтение прекращено"_cp;
inline constexpr std::string_view kTooLong = " : файл слишком длинен -- чтение прекращено"_cp;
// From here to kBehindOverflow the texts end in a space because a line number follows.
inline constexpr std::string_view kBadSyntax = " : неправильный синтаксис в строке "_cp;
inline constexpr std::string_view kBadValue = " : недопустимое значение в строке "_cp;
inline constexpr std::string_view kBeforeOverflow = " : переполнение буфера BEFORE в строке "_cp;
inline constexpr std::string_view kBehindOverflow = " : переполнение буфера BEHIND в строке "_cp;

// Headings of the progress lists: "Чтение NAME (LaserJet) -- Введены символы :".
inline constexpr std::string_view kReading = "Чтение "_cp;
inline constexpr std::string_view kWriting = "Запись "_cp;
inline constexpr std::string_view kLaserJet = " (LaserJet)";
inline constexpr std::string_view kText = " (Text)";
// Ends at the colon without a space, so the list of codes has to bring its own gap.
inline constexpr std::string_view kCodesRead = " -- Введены символы :"_cp;
inline constexpr std::string_view kCodesWritten = " -- Выведены символы :"_cp;

// Messages without a file name.
inline constexpr std::string_view kOutOfMemory = "Исчерпана оперативная память"_cp;
inline constexpr std::string_view kWriteUnfinished = "Запись не закончена"_cp;
inline constexpr std::string_view kBadCharacter = "Ошибка в символе "_cp;
inline constexpr std::string_view kCharacterSkipped = ". Символ пропущен"_cp;
// The same wording as kBadSyntax but without " : ", for use where no file name comes first.
inline constexpr std::string_view kBlockSyntax = "Неправильный синтаксис в строке "_cp;
// Takes the value after it, then kInLine and the line number: "Недопустимое значение 300 в строке
// 12".
inline constexpr std::string_view kBlockValue = "Недопустимое значение "_cp;
inline constexpr std::string_view kInLine = " в строке "_cp;
inline constexpr std::string_view kDistortedRow = "Искажение матрицы в строке "_cp;
inline constexpr std::string_view kRasterOverflow = "Переполнение буфера матрицы в строке "_cp;
// Opens with a full stop to close a message ending in a line number; the symbol and kSkipped
// complete it, as in "Искажение матрицы в строке 12. Символ 65 пропущен".
inline constexpr std::string_view kSymbol = ". Символ "_cp;
inline constexpr std::string_view kSkipped = " пропущен"_cp;

}  // namespace q19::fontconv::texts
