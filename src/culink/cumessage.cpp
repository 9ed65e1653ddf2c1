/*
 * Builds and reads the CU's text messages as pure functions. As the encoders write them, a lap is
 * '?', the car digit, eight nibble characters for the 32-bit timer, '0', a check character and '$'
 * (13 bytes). A status is "?:", eight fuel nibbles, the start light digit, '0', two flag nibbles,
 * '0', a check character and '$' (17 bytes). Nibble characters run from '0' to '?' for 0..15. The
 * decoders read only the car, timer, fuel and light fields and never test the check character.
 */
#include "culink/cumessage.h"

namespace zvt::cu {
namespace {
constexpr int kLapLength = 13;      // with the final "$"
constexpr int kLapLengthShort = 12; // without it
constexpr int kFuelMinLength = 14;  // fuel is read from status texts longer than 13
constexpr int kFullStatusLength = 17;

bool isNibbleChar(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('?');
}

char nibbleChar(int v)
{
    return static_cast<char>('0' + (v & 15));
}

// The characters before the "$" that the program does not read hold a check
// value in the CU's messages; the encoder writes one too.
char checkChar(const QByteArray &body)
{
    // Sums from the second character on, so the leading '?' is left out; nibbleChar keeps the low
    // four bits. For a lap of car 1 at timer 0 the body is "?1" followed by nine '0's, so the sum
    // is 1 and the check character is '1'.
    int sum = 0;
    for (int i = 1; i < body.size(); ++i)
        sum += static_cast<unsigned char>(body.at(i)) - '0';
    return nibbleChar(sum);
}
}

QByteArray encodeLap(int car, qint32 timerMs)
{
    // Four bytes, most significant first, each sent low nibble first.
    const quint32 v = static_cast<quint32>(timerMs);
    QByteArray m;
    m.append('?');
    m.append(static_cast<char>('0' + car));
    // For timer 300 (0x0000012C), the bytes 00 00 01 2C become "00", "00", "10" and "<2": '<' is
    // 12, the low nibble of 0x2C, and '2' is its high nibble.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const int byte = static_cast<int>((v >> shift) & 0xFF);
        m.append(nibbleChar(byte & 15));
        m.append(nibbleChar(byte >> 4));
    }
    m.append('0');
    m.append(checkChar(m));
    m.append('$');
    return m;
}

QByteArray encodeStatus(const std::array<int, 8> &fuel, int light, int flagBits)
{
    QByteArray m("?:");
    for (int f : fuel)
        m.append(nibbleChar(qBound(0, f, 15)));
    m.append(static_cast<char>('0' + qBound(0, light, 9)));
    m.append('0');
    m.append(nibbleChar(flagBits & 15));
    m.append(nibbleChar((flagBits >> 4) & 3));
    m.append('0');
    m.append(checkChar(m));
    m.append('$');
    return m;
}

QByteArray pollCommand()
{
    return QByteArray("\x22\x3F", 2);
}

bool isLapShaped(const QString &message)
{
    const int n = message.size();
    return (n == kLapLength || n == kLapLengthShort) && message.at(1) != QLatin1Char('?');
}

MessageKind classify(const QString &message)
{
    if (isLapShaped(message))
        return MessageKind::Lap;
    if (message.startsWith(QLatin1String("?:")))
        return MessageKind::Status;
    return MessageKind::Other;
}

int nibble(QChar c)
{
    return c.unicode() - 48;
}

std::optional<LapMessage> decodeLap(const QString &message)
{
    if (!isLapShaped(message))
        return std::nullopt;
    const QChar carChar = message.at(1);
    if (carChar < QLatin1Char('1') || carChar > QLatin1Char('8'))
        return std::nullopt;
    // Positions 3..10 carry four bytes, most significant first, each byte
    // low nibble first.
    quint32 value = 0;
    for (int i = 2; i < 10; i += 2) {
        const QChar low = message.at(i);
        const QChar high = message.at(i + 1);
        if (!isNibbleChar(low) || !isNibbleChar(high))
            return std::nullopt;
        // Each pair is rebuilt as high nibble times 16 plus low nibble and shifted in, so decoding
        // "000010<2" gives 300 again.
        value = (value << 8) | quint32(nibble(high) << 4 | nibble(low));
    }
    LapMessage lap;
    lap.car = nibble(carChar);
    lap.timerMs = static_cast<qint32>(value);
    return lap;
}

std::optional<StatusMessage> decodeStatus(const QString &message)
{
    if (!message.startsWith(QLatin1String("?:")))
        return std::nullopt;
    StatusMessage status;
    // Fuel for the first six cars sits at indexes 2..7; one bad character drops the whole array.
    if (message.size() >= kFuelMinLength) {
        std::array<int, 6> fuel{};
        bool valid = true;
        for (int c = 0; c < 6 && valid; ++c) {
            const QChar ch = message.at(c + 2);
            valid = isNibbleChar(ch);
            fuel[c] = nibble(ch);
        }
        // A garbled fuel field says nothing trustworthy about any car.
        if (valid)
            status.fuel = fuel;
    }
    if (message.size() == kFullStatusLength)
        status.startLight = startLightOf(message);
    return status;
}

int startLightOf(const QString &answer)
{
    if (answer.size() < 11)
        return 0;
    const QChar c = answer.at(10);
    return c.isDigit() && c.unicode() < 128 ? c.unicode() - '0' : 0;
}

bool isNoAnswer(const QByteArray &read)
{
    return read.isEmpty() || read.contains('\0');
}

QString fromBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}
}
