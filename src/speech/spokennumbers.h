#pragma once
#include <QString>

namespace zvt {

// Numbers and lap times as people say them, in the program's three
// languages (1 German, 2 English, 3 Spanish): whole numbers in words, and
// a lap time as its seconds in words then each decimal digit ("three point
// four zero seven", "drei Komma vier null sieben", "tres coma cuatro cero
// siete"), so a speech engine reads them the same everywhere.
namespace spoken {
QString number(int n, int language);            // 0..9999; beyond: digits as text
QString lapTime(qint64 ms, int language);       // 3407 -> "three point four zero seven"
}
}
