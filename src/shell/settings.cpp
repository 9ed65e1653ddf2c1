/*
 * Holds the settings as text in a list of setupcount + 1 entries, filled from the default table
 * and then from setup.dat's lines. The text is turned into numbers only when asked, falling back
 * to the default when it does not parse.
 */
#include "shell/settings.h"
#include "shell/textfile.h"

#include <QFileInfo>
#include <cmath>

namespace zvt {
namespace {
// Index 0 is the placeholder, then one default per setting: 34 entries.
const char *const kDefaults[setupcount + 1] = {
    "dummy feld", "5", "50", "3,20", "4,80", "1", "0", "0", "30", "X", "X", "2", "1", "1", "", "", "8080", "0.0.0.0",
    "0", "", "0", "100", "1111", "0", "0", "00", "", "150", "1", "", "CLUB", "TRACK1", "", "1"};
}

// "3,20" reads as 3.2; a result that is not finite, such as infinity, is refused.
bool parseDecimal(const QString &text, double *out)
{
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (t.isEmpty())
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *out = v;
    return true;
}

// No decimal comma here: "3,20" fails, and the caller falls back to the default.
bool parseWhole(const QString &text, int *out)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        return false;
    *out = v;
    return true;
}

Settings::Settings()
{
    resetToDefaults();
}

QString Settings::defaultValue(int k)
{
    // An index outside 0..setupcount gives an empty text.
    if (k < 0 || k > setupcount)
        return QString();
    return QString::fromLatin1(kDefaults[k]);
}

void Settings::resetToDefaults()
{
    m_values.clear();
    for (int k = 0; k <= setupcount; ++k)
        m_values.append(defaultValue(k));
}

// Values are not reset first: settings beyond a short file's last line keep whatever they held
// before.
void Settings::load(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    const TextReadResult r = readTextLines(path, setupcount);
    if (!r.ok)
        return; // unreadable: keep the defaults, the file stays untouched
    for (int k = 1; k <= setupcount && k <= r.lines.size(); ++k)
        m_values[k] = r.lines.at(k - 1);
}

bool Settings::save(const QString &path, QString *error) const
{
    // The placeholder at index 0 is left out of the file.
    return writeTextLines(path, m_values.mid(1, setupcount), error);
}

// "abc" in RaceMinutes gives its default, 5; an index with no default gives 0.
int Settings::intValue(int k) const
{
    int v = 0;
    if (parseWhole(m_values.value(k), &v))
        return v;
    parseWhole(defaultValue(k), &v);
    return v;
}

double Settings::decimalValue(int k) const
{
    double v = 0;
    if (parseDecimal(m_values.value(k), &v))
        return v;
    parseDecimal(defaultValue(k), &v);
    return v;
}

// Unparsable text gives 30; "2,6" rounds to 3, 0 becomes 1, and anything above a day becomes
// 86400.
int Settings::rotationIntervalSeconds() const
{
    double v = 0;
    if (!parseDecimal(m_values.value(setting::PictureInterval), &v))
        v = 30;
    const qint64 whole = static_cast<qint64>(std::llround(v));
    return static_cast<int>(qBound<qint64>(qint64(1), whole, qint64(86400)));
}
}
