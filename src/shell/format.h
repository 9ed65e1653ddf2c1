#pragma once
#include <QChar>
#include <QDateTime>
#include <QString>
#include <functional>

namespace zvt {
// Seconds (decimal comma or point) as "hh:mm.ss.fff"; empty stays empty.
// The decimal separator before the milliseconds follows the language
// setting: a comma for German and Spanish, a point otherwise.
QString formattime(const QString &seconds);
// The same with a given decimal separator.
QString formattime(const QString &seconds, QChar decimalSeparator);

// The status line's clock ("HH.MM") and date texts in the style of the
// language setting (German and Spanish DD.MM.YYYY, otherwise MM/DD/YYYY).
struct ClockTexts {
    QString clock;  // Label3
    QString date;   // Label4
};
ClockTexts clockTexts(const QDateTime &now, int language);
// Puts the current time and date into the status line (through the sink the
// status line installs); without a status line it does nothing.
void formatdate();
void setDateSink(std::function<void(const ClockTexts &)> sink);

// Shows title and message in the modal info screen; returns when it closes.
void showerror(const QString &title, const QString &message);
// What shows the info screen: it finds the title and message in
// tempform().temp21 and returns false when it could not show them (no
// widgets, no info screen), in which case showerror writes them to stderr.
// Installed by the message screens at start-up; empty means stderr.
void setErrorPresenter(std::function<bool()> presenter);

// Asks a yes/no question on a message screen and returns the answer once
// the person has given it. Without a screen to ask on (tests, tools) the
// answer is yes: the program then does what it did before it asked.
bool askyesno(const QString &title, const QString &question);
// The same with the answers' own captions in place of YES and NO
// ("title TAB question TAB yes caption TAB no caption").
bool askchoice(const QString &title, const QString &question, const QString &yesCaption, const QString &noCaption);
// What shows the question: it finds title and question in
// tempform().temp21 ("title TAB question"), sets *answer and returns true,
// or returns false when there is nothing to ask on (no widgets). Returning
// true without setting *answer is no: a question closed, hidden or deleted
// unanswered, or a second one while one is open, never counts as yes.
// Installed by the message screens.
void setQuestionPresenter(std::function<bool(bool *answer)> presenter);
}
