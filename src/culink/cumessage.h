#pragma once
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

// The CU's messages as pure functions over their text.
namespace zvt::cu {

// The poll: 0x22 0x3F, nothing before or after.
QByteArray pollCommand();

enum class MessageKind { Lap, Status, Other };
// Lap first (12 or 13 characters, the second not "?"), then status ("?:").
MessageKind classify(const QString &message);
// 12 or 13 characters with something other than "?" in second place.
bool isLapShaped(const QString &message);

// Value of a nibble character: its code minus 48 ("0".."9", ":".."?" = 0..15).
int nibble(QChar c);

struct LapMessage {
    int car = 0;          // 1..8
    qint32 timerMs = 0;   // the CU's clock when the car crossed the line
};
// Empty when the text is not a valid lap message (car not 1..8, a timer
// character outside "0".."?").
std::optional<LapMessage> decodeLap(const QString &message);

struct StatusMessage {
    // From messages longer than 13 chars; absent when a fuel character is
    // outside "0".."?".
    std::optional<std::array<int, 6>> fuel;
    std::optional<int> startLight;          // only from exactly 17 chars
};
std::optional<StatusMessage> decodeStatus(const QString &message);

// Start light state at position 11 of any answer; 0 when the answer is
// shorter or the character is not a digit.
int startLightOf(const QString &answer);

// The CU's messages as it sends them (the simulated CU, tests): a lap of a
// car at a timer value (13 characters, "$" last) and a full status with
// eight fuel levels, the start light state and two flag nibbles (17).
QByteArray encodeLap(int car, qint32 timerMs);
QByteArray encodeStatus(const std::array<int, 8> &fuel, int light, int flagBits = 0);

// True when a read counts as no answer: empty, or holding a NUL character.
bool isNoAnswer(const QByteArray &read);

// A read as text: one character per byte.
QString fromBytes(const QByteArray &bytes);
}
