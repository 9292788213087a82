// libFuzzer target: the host simulator's command parser and model on any
// byte stream, cut into reads of any size. No crash, and the bookkeeping
// must add up: every byte is in exactly one command or still pending, every
// command is counted once, and a rejected command is reported as an error.
#include "hostsimmodel.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

using namespace velmora::hostsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the read size, as a serial port hands over
    // whatever has arrived.
    const std::size_t chunk = 1 + data[0] % 64;
    const QByteArray stream(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));

    CommandSplitter splitter;
    Session session;
    QByteArray rebuilt;
    qint64 now = 0;
    int handled = 0;
    for (qsizetype at = 0; at < stream.size(); at += static_cast<qsizetype>(chunk)) {
        now += 137;
        for (const CommandSplitter::Command &c : splitter.feed(stream.mid(at, static_cast<qsizetype>(chunk)), now)) {
            rebuilt += c.bytes + '\r';
            const int rejectedBefore = session.model().state().rejected;
            const QString line = session.handle(c);
            ++handled;
            const bool refused = session.model().state().rejected > rejectedBefore;
            if (refused ? !line.contains(QStringLiteral(" ERROR ")) : !line.contains(QStringLiteral(" OK")))
                std::abort();
            if (c.startMs > now)
                std::abort();
            QString error;
            if (const auto frame = parseSlotFrame(c.bytes, &error); frame && frame->outputs.size() != outputBlocks)
                std::abort();
            else if (!frame && error.isEmpty())
                std::abort();
        }
    }
    rebuilt += splitter.pending();
    if (rebuilt != stream)
        std::abort();
    if (session.model().state().commands != handled)
        std::abort();
    (void)session.model().stateText(now);
    (void)session.model().programsText();
    (void)session.model().hostClock(now + 1000);

    // The simulator's "raw" input: hex text. What parses as hex prints back
    // byte for byte.
    if (const auto bytes = parseHex(QString::fromLatin1(stream)); bytes) {
        if (parseHex(QString::fromLatin1(bytes->toHex(' '))) != bytes)
            std::abort();
    }
    (void)printable(stream);
    return 0;
}
