#pragma once

#include <QByteArray>
#include <QIODevice>

#include <functional>

// A request body that the network layer can read through once. The layer goes back to its start
// to send the request again: by itself when a connection ends before the answer, and when a
// proxy asks for credentials. Whether a request goes out again is for the client to decide, so
// going back over bytes already handed out is asked of mayReadAgain, and refused when it says
// no; the layer then ends the exchange instead of sending it again.
class SendOnceBody : public QIODevice {
public:
    using ReadAgainCheck = std::function<bool()>;

    // The body is the text, or what the open file holds (the body takes the file over).
    explicit SendOnceBody(const QByteArray& text, QObject* parent = nullptr);
    explicit SendOnceBody(QIODevice* file, QObject* parent = nullptr);

    // Asked each time the layer would go back over bytes it had; none set: always refused.
    void setReadAgainCheck(ReadAgainCheck mayReadAgain) { m_mayReadAgain = std::move(mayReadAgain); }

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

    // Whether any of the body went to the layer since it was last allowed to start again.
    bool handedOut() const { return m_handedOut > 0; }
    // Whether a read-through again was asked for and refused.
    bool readAgainRefused() const { return m_refused; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray m_text;
    QIODevice* m_file = nullptr;
    ReadAgainCheck m_mayReadAgain;
    qint64 m_handedOut = 0;
    bool m_refused = false;
};
