#pragma once

#include <QByteArray>

// The content codings the mock server can put an answer in (HTTP's gzip and deflate), made
// with Qt's own compression so the mock needs no library of its own.
namespace mockhttp {

// The body in the content coding named ("gzip": RFC 1952; "deflate": the zlib format of RFC
// 1950); any other name, or none, leaves it as it stands.
QByteArray contentCoded(const QByteArray& coding, const QByteArray& body);

}  // namespace mockhttp
