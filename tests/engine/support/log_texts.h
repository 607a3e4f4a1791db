#pragma once

#include "log/backup_log.h"

#include <QFile>
#include <QStringList>

namespace tessel::test {

// The backup log's lines without their time stamps; a carriage return inside a line stays.
inline QStringList LogTexts(const log::BackupLog &log)
{
    QFile file(log.logfilename());
    QStringList texts;
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    for (const QByteArray &line : file.readAll().split('\n')) {
        QString text = QString::fromUtf8(line);
        if (text.endsWith(QLatin1Char('\r')))
            text.chop(1);
        const qsizetype separator = text.indexOf(QLatin1String(" : "));
        if (!text.isEmpty())
            texts.append(separator < 0 ? text : text.mid(separator + 3));
    }
    return texts;
}

} // namespace tessel::test
