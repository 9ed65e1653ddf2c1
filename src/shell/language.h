#pragma once
#include <QString>

namespace zvt {
// Loads the language file of setting 11 (1 German, 2 English, 3 Spanish;
// anything else English) into configform().langlist. When the file cannot be
// read, the program tells the user which file in which folder is missing and
// ends.
void loadlanguage();
// Text number n of the loaded language; empty beyond the last loaded text.
// The reference wording documents the call site and is not used.
QString langtext(int number, const QString &reference = QString());
}
