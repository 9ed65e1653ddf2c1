#include "live/rawrefusal.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace zvt {

QHostAddress peerAddressOf(qintptr handle)
{
    sockaddr_storage peer{};
#ifdef Q_OS_WIN
    int length = int(sizeof peer);
    if (::getpeername(SOCKET(handle), reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return QHostAddress();
#else
    socklen_t length = sizeof peer;
    if (::getpeername(int(handle), reinterpret_cast<sockaddr *>(&peer), &length) != 0)
        return QHostAddress();
#endif
    return QHostAddress(reinterpret_cast<const sockaddr *>(&peer));
}

void refuseAndClose(qintptr handle, const QByteArray &answer)
{
#ifdef Q_OS_WIN
    // The listening socket is non-blocking, and so is what it accepts.
    ::send(SOCKET(handle), answer.constData(), int(answer.size()), 0);
    ::closesocket(SOCKET(handle));
#else
    // A peer gone already must raise no signal that would end the program.
#ifdef MSG_NOSIGNAL
    const int flags = MSG_DONTWAIT | MSG_NOSIGNAL;
#else
    const int flags = MSG_DONTWAIT;
#ifdef SO_NOSIGPIPE
    const int on = 1;
    ::setsockopt(int(handle), SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
#endif
    (void)!::send(int(handle), answer.constData(), size_t(answer.size()), flags);
    ::close(int(handle));
#endif
}
}
