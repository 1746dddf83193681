#pragma once

#include <QByteArray>
#include <QString>

// On the simulated board, how far the terminal has acted on the card it took last, for ./vq card,
// which holds a card until the screen shows the terminal's answer. "<board root>/var/tmp/
// vantroq-card.txt" holds one line, "<pid> <card> <ID> <sent when taken> [<sent when acted>]":
// the terminal's pid, the number of the card among those it took, the card's ID as it takes it
// ("-" for one that is no ID), and how many screen updates the terminal had sent the display
// server (LocalSocketIpcClient::messagesWritten) when it took the card and, once it has acted on
// it, when it had done so. The display server publishes how many of them it has shown
// ("<board root>/var/tmp/vistrel-shown.txt"): the first update sent in answer to the card is on
// the screen once more than the first count are, and a card that got no update has its two
// counts alike. The terminal acts on a card within one call (ICCardModule::messageReceived),
// which a record lives through: made as it starts, it says the card taken, and as it ends, the
// card acted on. On the board itself it writes nothing, nor on a simulated board without the
// folder var/tmp, which every run lays out.
class CardAnswerRecord {
public:
    explicit CardAnswerRecord(const QString& id);
    ~CardAnswerRecord();
    CardAnswerRecord(const CardAnswerRecord&) = delete;
    CardAnswerRecord& operator=(const CardAnswerRecord&) = delete;

private:
    void write(const QByteArray& line) const;

    // The line's part up to the count when taken; empty on the board.
    QByteArray m_taken;
};
