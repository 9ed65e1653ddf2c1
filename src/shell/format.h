#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

namespace zvt {
// Seconds (decimal comma or point) as "hh:mm.ss.fff"; empty stays empty.
QString formattime(const QString &seconds);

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
}
