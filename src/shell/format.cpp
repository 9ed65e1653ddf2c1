#include "shell/format.h"
#include "shell/numbertext.h"
#include "shell/holders.h"

#include <cstdio>

namespace zvt {
namespace {
std::function<void(const ClockTexts &)> &dateSink()
{
    static std::function<void(const ClockTexts &)> sink;
    return sink;
}

std::function<bool()> &errorPresenter()
{
    static std::function<bool()> presenter;
    return presenter;
}

std::function<bool(bool *)> &questionPresenter()
{
    static std::function<bool(bool *)> presenter;
    return presenter;
}

// Seconds with an optional fraction ("12,345", "59.5", "-3") as whole
// milliseconds, exactly.
bool secondsToMs(const QString &text, qint64 *ms)
{
    const auto v = thousandthsOf(text);
    if (v)
        *ms = *v;
    return v.has_value();
}

QString twoDigits(qint64 v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}
}

QString formattime(const QString &seconds, QChar decimalSeparator)
{
    if (seconds.isEmpty())
        return QString();
    qint64 ms = 0;
    // Cells hold a time or nothing; anything else shows as nothing rather
    // than as a made-up time.
    if (!secondsToMs(seconds, &ms))
        return QString();
    const QString sign = ms < 0 ? QStringLiteral("-") : QString();
    if (ms < 0)
        ms = -ms;
    const qint64 h = ms / 3600000;
    const qint64 m = ms / 60000 % 60;
    const qint64 s = ms / 1000 % 60;
    const qint64 f = ms % 1000;
    return sign + twoDigits(h) + QLatin1Char(':') + twoDigits(m) + QLatin1Char('.') + twoDigits(s)
        + decimalSeparator + QStringLiteral("%1").arg(f, 3, 10, QLatin1Char('0'));
}

QString formattime(const QString &seconds)
{
    // The separator follows the language the user chose rather than the
    // system's locale: the program's texts and its date style already follow
    // that setting, and the same settings then show the same times on every
    // machine. German and Spanish write a decimal comma, English a point.
    const int language = configform().setupdata.intValue(setting::Language);
    const QChar separator = (language == 1 || language == 3) ? QLatin1Char(',') : QLatin1Char('.');
    return formattime(seconds, separator);
}

ClockTexts clockTexts(const QDateTime &now, int language)
{
    const QDate d = now.date();
    const QTime t = now.time();
    ClockTexts out;
    out.clock = twoDigits(t.hour()) + QLatin1Char('.') + twoDigits(t.minute());
    const QString day = twoDigits(d.day());
    const QString month = twoDigits(d.month());
    const QString year = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    if (language == 1 || language == 3)
        out.date = day + QLatin1Char('.') + month + QLatin1Char('.') + year;
    else
        out.date = month + QLatin1Char('/') + day + QLatin1Char('/') + year;
    return out;
}

void setDateSink(std::function<void(const ClockTexts &)> sink)
{
    dateSink() = std::move(sink);
}

void formatdate()
{
    if (!dateSink())
        return;
    dateSink()(clockTexts(QDateTime::currentDateTime(), configform().setupdata.intValue(setting::Language)));
}

void setErrorPresenter(std::function<bool()> presenter)
{
    errorPresenter() = std::move(presenter);
}

void showerror(const QString &title, const QString &message)
{
    // The info screen splits the hand-over at the first TAB: a TAB in the
    // title would push part of it into the message.
    QString cleanTitle = title;
    cleanTitle.replace(QLatin1Char('\t'), QLatin1Char(' '));
    tempform().temp21.caption = cleanTitle + QLatin1Char('\t') + message;
    if (errorPresenter() && errorPresenter()())
        return;
    std::fprintf(stderr, "%s: %s\n", qPrintable(cleanTitle), qPrintable(message));
    std::fflush(stderr);
}

void setQuestionPresenter(std::function<bool(bool *answer)> presenter)
{
    questionPresenter() = std::move(presenter);
}

bool askyesno(const QString &title, const QString &question)
{
    return askchoice(title, question, QString(), QString());
}

bool askchoice(const QString &title, const QString &question, const QString &yesCaption, const QString &noCaption)
{
    auto clean = [](QString text) { return text.replace(QLatin1Char('\t'), QLatin1Char(' ')); };
    const QString cleanTitle = clean(title);
    tempform().temp21.caption = cleanTitle + QLatin1Char('\t') + clean(question);
    if (!yesCaption.isEmpty() || !noCaption.isEmpty())
        tempform().temp21.caption += QLatin1Char('\t') + clean(yesCaption) + QLatin1Char('\t') + clean(noCaption);
    // Only a screen's yes is a yes: what the presenter did not answer is no.
    bool answer = false;
    if (questionPresenter() && questionPresenter()(&answer))
        return answer;
    return true; // nothing to ask on (no widgets): as before there was a question
}
}
