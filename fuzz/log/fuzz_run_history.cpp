// Reads arbitrary bytes as a line of the run history (a damaged file, a later version's, or one another
// program wrote): reading never fails hard, and a record read is written back as a line that reads the
// same from then on.
#include "log/run_history.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray line(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const std::optional<tessel::log::RunRecord> record = tessel::log::ParseRunRecord(line);
    if (!record)
        return 0;
    // Writing keeps the first failures only, so the first written line may differ from the input.
    const QByteArray written = tessel::log::RunRecordLine(*record);
    if (!written.endsWith('\n') || written.count('\n') != 1)
        std::abort();
    const std::optional<tessel::log::RunRecord> reread = tessel::log::ParseRunRecord(written);
    if (!reread || tessel::log::RunRecordLine(*reread) != written)
        std::abort();
    return 0;
}
