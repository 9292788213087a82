#include "noiseburst.h"

#include "alarmstore.h"
#include "common/dialogs.h"

#include <exception>

namespace velmora {

namespace {

constexpr int firstInput = 1;
constexpr int lastInput = 128;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

bool namesAlarmInput(const QByteArray &frame)
{
    if (frame.size() < 4 || frame[0] != 'X' || !isDigit(frame[1]) || !isDigit(frame[2]) || !isDigit(frame[3]))
        return false;
    const int input = (frame[1] - '0') * 100 + (frame[2] - '0') * 10 + (frame[3] - '0');
    return input >= firstInput && input <= lastInput;
}

QString NoiseBurst::text() const
{
    QString text = kAlarmSignalInDoubt + QStringLiteral("：%1帧：").arg(count()) + hex_;
    if (count() > listedFrames)
        text += QStringLiteral(" …（只列出前%1帧）").arg(listedFrames);
    return text;
}

bool NoiseBurst::endIfQuiet(Clock::time_point now)
{
    if (!open() || now < end())
        return false;
    lastCount_ = count_;
    count_ = 0;
    row_ = -1;
    return true;
}

NoiseBurst::Step NoiseBurst::add(const QByteArray &frame, const QString &alarmMode, AlarmStore &store,
                                 const QDateTime &at, Clock::time_point now)
{
    Step step;
    endIfQuiet(now);
    if (!open()) {
        step.opened = true;
        hex_.clear();
        mode_ = alarmMode;
        startedAt_ = at;
    }
    if (count_ < listedFrames) {
        if (!hex_.isEmpty())
            hex_ += QStringLiteral(" | ");
        hex_ += QString::fromLatin1(frame.left(listedBytes).toHex(' '));
        if (frame.size() > listedBytes)
            hex_ += QStringLiteral(" …");
    }
    ++count_;
    last_ = now;
    try {
        // A row that could not be written is tried again with the next frame.
        if (row_ < 0)
            row_ = store.logNoiseBurst(text(), mode_, startedAt_);
        else
            store.updateNoiseBurst(row_, text());
    } catch (const std::exception &e) {
        const ErrorText error = errorText(e);
        step.error = error.text;
        step.errorDetail = error.detail;
    }
    return step;
}

ReceivedFrame handleReceivedFrame(const QByteArray &frame, const QString &alarmMode, AlarmPlayer &player,
                                  AlarmStore &store, NoiseBurst &burst, const QDateTime &at,
                                  NoiseBurst::Clock::time_point now)
{
    ReceivedFrame received;
    if (!frame.startsWith('X'))
        return received;
    if (namesAlarmInput(frame)) {
        received.kind = ReceivedFrame::Kind::Alarm;
        received.alarm = handleAlarmFrame(frame, alarmMode, player, store, at);
        return received;
    }
    received.kind = ReceivedFrame::Kind::InDoubt;
    received.doubt = burst.add(frame, alarmMode, store, at, now);
    return received;
}

} // namespace velmora
