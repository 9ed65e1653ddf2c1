/*
 * Spells whole numbers as words in German, English or Spanish by splitting them recursively into
 * thousands, hundreds, tens and ones from per-language word tables. lapTime() builds on number():
 * it says the seconds in words, then the language's decimal word, then each thousandths digit.
 */
#include "speech/spokennumbers.h"

#include <QStringList>

namespace zvt::spoken {
namespace {
const char *const kOnesEn[] = {"zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                               "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen", "sixteen",
                               "seventeen", "eighteen", "nineteen"};
// Indexed by n / 10 only for n of 20 or more, so the two empty slots are never read.
const char *const kTensEn[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

const char *const kOnesDe[] = {"null", "eins", "zwei", "drei", "vier", "fünf", "sechs", "sieben", "acht", "neun",
                               "zehn", "elf", "zwölf", "dreizehn", "vierzehn", "fünfzehn", "sechzehn",
                               "siebzehn", "achtzehn", "neunzehn"};
const char *const kTensDe[] = {"", "", "zwanzig", "dreißig", "vierzig", "fünfzig", "sechzig", "siebzig", "achtzig",
                               "neunzig"};

// Spanish runs to 29 here because twenty-one to twenty-nine are single words; from 30 up the tens
// join with " y ".
const char *const kOnesEs[] = {"cero", "uno", "dos", "tres", "cuatro", "cinco", "seis", "siete", "ocho", "nueve",
                               "diez", "once", "doce", "trece", "catorce", "quince", "dieciséis", "diecisiete",
                               "dieciocho", "diecinueve", "veinte", "veintiuno", "veintidós", "veintitrés",
                               "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho",
                               "veintinueve"};
const char *const kTensEs[] = {"", "", "veinte", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta",
                               "noventa"};
// Index n / 100; "ciento" serves 101..199, while exactly 100 is "cien" in spanish().
const char *const kHundredsEs[] = {"", "ciento", "doscientos", "trescientos", "cuatrocientos", "quinientos",
                                   "seiscientos", "setecientos", "ochocientos", "novecientos"};

QString u(const char *s)
{
    return QString::fromUtf8(s);
}

QString english(int n)
{
    if (n < 20)
        return u(kOnesEn[n]);
    // Tens are joined with a hyphen: 47 gives "forty-seven", 40 just "forty".
    if (n < 100)
        return u(kTensEn[n / 10]) + (n % 10 ? QLatin1Char('-') + u(kOnesEn[n % 10]) : QString());
    if (n < 1000)
        return u(kOnesEn[n / 100]) + QStringLiteral(" hundred") + (n % 100 ? QStringLiteral(" and ") + english(n % 100) : QString());
    // Thousands recurse on the quotient: 2050 gives "two thousand fifty".
    return english(n / 1000) + QStringLiteral(" thousand") + (n % 1000 ? QLatin1Char(' ') + english(n % 1000) : QString());
}

QString german(int n)
{
    if (n < 20)
        return u(kOnesDe[n]);
    if (n < 100) {
        if (n % 10 == 0)
            return u(kTensDe[n / 10]);
        // German puts the ones first and uses "ein" before "und": 21 gives "einundzwanzig", 35
        // "fünfunddreißig".
        const QString one = n % 10 == 1 ? QStringLiteral("ein") : u(kOnesDe[n % 10]);
        return one + QStringLiteral("und") + u(kTensDe[n / 10]);
    }
    if (n < 1000) {
        // One hundred is "einhundert", and the rest is joined without a space: 101 gives
        // "einhunderteins".
        const QString head = n / 100 == 1 ? QStringLiteral("ein") : u(kOnesDe[n / 100]);
        return head + QStringLiteral("hundert") + (n % 100 ? german(n % 100) : QString());
    }
    const QString head = n / 1000 == 1 ? QStringLiteral("ein") : german(n / 1000);
    return head + QStringLiteral("tausend") + (n % 1000 ? german(n % 1000) : QString());
}

QString spanish(int n)
{
    if (n < 30)
        return u(kOnesEs[n]);
    if (n < 100)
        return u(kTensEs[n / 10]) + (n % 10 ? QStringLiteral(" y ") + u(kOnesEs[n % 10]) : QString());
    if (n == 100)
        return QStringLiteral("cien");
    if (n < 1000)
        return u(kHundredsEs[n / 100]) + (n % 100 ? QLatin1Char(' ') + spanish(n % 100) : QString());
    // Spanish says plain "mil" for 1000..1999 and a count before it otherwise: 2100 gives "dos mil
    // cien".
    const QString head = n / 1000 == 1 ? QString() : spanish(n / 1000) + QLatin1Char(' ');
    return head + QStringLiteral("mil") + (n % 1000 ? QLatin1Char(' ') + spanish(n % 1000) : QString());
}
}

QString number(int n, int language)
{
    // Negative numbers and numbers past 9999 fall back to digits, which also keeps every table
    // index in range.
    if (n < 0 || n > 9999)
        return QString::number(n);
    switch (language) {
    case 1: return german(n);
    case 3: return spanish(n);
    default: return english(n);
    }
}

QString lapTime(qint64 ms, int language)
{
    if (ms < 0)
        ms = 0;
    // Whole seconds are capped at 9999 so number() always spells them in words.
    const int seconds = int(std::min<qint64>(ms / 1000, 9999));
    const int thousandths = int(ms % 1000);
    const QString point = language == 1 ? QStringLiteral("Komma") : language == 3 ? QStringLiteral("coma")
                                                                                   : QStringLiteral("point");
    QStringList words{number(seconds, language), point};
    // The thousandths are said digit by digit, keeping leading zeros: 3407 ms gives seconds 3 and
    // digits 4, 0, 7.
    for (int digit : {thousandths / 100, thousandths / 10 % 10, thousandths % 10})
        words << number(digit, language);
    return words.join(QLatin1Char(' '));
}
}
