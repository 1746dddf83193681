/*
 * Serves a request body, either held bytes or a device it takes as its child, to the network layer
 * as a read-only random-access device. It records how far reads have reached, so a seek back over
 * bytes already read is allowed only when the read-again check agrees.
 */
#include "httpclient_body.h"

#include <cstring>

SendOnceBody::SendOnceBody(const QByteArray& text, QObject* parent)
    : QIODevice(parent)
    , m_text(text)
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

SendOnceBody::SendOnceBody(QIODevice* file, QObject* parent)
    : QIODevice(parent)
    , m_file(file)
{
    file->setParent(this);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SendOnceBody::size() const
{
    return m_file ? m_file->size() : m_text.size();
}

bool SendOnceBody::seek(qint64 pos)
{
    if (pos < m_handedOut) {
        if (!m_mayReadAgain || !m_mayReadAgain()) {
            m_refused = true;
            return false;
        }
        m_handedOut = pos;
    }
    if (m_file && !m_file->seek(pos))
        return false;
    return QIODevice::seek(pos);
}

qint64 SendOnceBody::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    qint64 n = 0;
    if (m_file) {
        if (m_file->pos() != at && !m_file->seek(at))
            return -1;
        n = m_file->read(data, maxSize);
    } else {
        // With 10 bytes of text, a read at 8 for 5 gives 2 bytes; at 10 or past it, it gives 0.
        n = qBound<qint64>(0, qint64(m_text.size()) - at, maxSize);
        if (n > 0)
            std::memcpy(data, m_text.constData() + at, size_t(n));
    }
    if (n > 0)
        m_handedOut = qMax(m_handedOut, at + n);
    return n;
}

qint64 SendOnceBody::writeData(const char*, qint64)
{
    return -1;
}
