#pragma once
#include <QJsonObject>
#include <QString>

namespace zvt {

// The live page's words in the program's language: its column titles, the
// race states, the bands and the legend. The page keeps its own English for
// a word that is missing here, so an empty set is a working (English) page.
struct LiveWords {
    QString lang = QStringLiteral("en"); // the page's <html lang>: de, en or es
    QJsonObject words;                   // by the page's key ("driver", "running", ...)
    QString waitingText;                 // between races; empty: left as it is
};

// The words of the language loaded now (setting 11 and its texts). Reads the
// program's holders: call it on the main thread, never the server's.
LiveWords liveWordsNow();
}
