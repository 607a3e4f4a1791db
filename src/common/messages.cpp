/*
 * Routes both message calls to the installed port, or else to a built-in port that prints
 * information to standard error and answers every question No, so a run without a display never
 * waits.
 */
#include "common/messages.h"

#include <cstdio>

namespace tessel {
inline namespace common {
namespace {

class StandardErrorMessages final : public MessagePort
{
public:
    void ShowInformation(const QString &message, const QString &detail, int, int) override
    {
        // The detail gets a blank line before it, and carriage returns become line feeds, so a
        // text written with "\r\r" prints as separate lines.
        const QByteArray text =
            WithLineFeeds(FullMessageText(message, detail, QStringLiteral("\n"))).toUtf8();
        std::fprintf(stderr, "%s\n", text.constData());
        std::fflush(stderr);
    }
    bool AskVerify(const QString &, const QString &) override { return false; }
};

StandardErrorMessages standardErrorMessages;
MessagePort *installedPort = nullptr;

MessagePort &Port()
{
    return installedPort ? *installedPort : standardErrorMessages;
}

} // namespace

void InstallMessagePort(MessagePort *port)
{
    installedPort = port;
}

MessagePort *InstalledMessagePort()
{
    return installedPort;
}

void ShowInformation(const QString &message, const QString &detail, int x, int y)
{
    Port().ShowInformation(message, detail, x, y);
}

bool AskVerify(const QString &message, const QString &detail)
{
    return Port().AskVerify(message, detail);
}

QString WithLineFeeds(QString text)
{
    // Pairs are replaced first; replacing lone carriage returns first would turn each "\r\n" into
    // two line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QString FullMessageText(const QString &message, const QString &detail, const QString &lineBreak)
{
    if (detail.isEmpty())
        return message;
    return message + lineBreak + lineBreak + detail;
}

} // namespace common
} // namespace tessel
