#pragma once

#include <QByteArray>
#include <QString>

namespace velmora::test {

// The host's end of a serial line: a pseudo-terminal whose slave side the
// console opens as COM`port` (VELMORA_COMn points at it for the lifetime).
class PtyLine {
public:
    explicit PtyLine(int port = 1);
    ~PtyLine();
    PtyLine(const PtyLine &) = delete;
    PtyLine &operator=(const PtyLine &) = delete;

    QString slavePath() const { return slave_; }
    // Everything written to the line so far that was not read yet.
    QByteArray readAll();
    // Sends bytes to the console.
    void write(const QByteArray &bytes);

private:
    int master_ = -1;
    int keep_ = -1;
    int port_;
    QString slave_;
};

} // namespace velmora::test
