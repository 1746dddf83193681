#include "mockboardroot.h"

#include "vnq_boardroot.h"

#include <QFile>

#include <memory>

std::optional<MockBoardRoot> MockBoardRoot::take(const QString& given, QString* refusal)
{
    const auto taken = std::make_unique<vnq_board_root>();
    if (vnq_board_root_take(taken.get(), QFile::encodeName(given).constData(), nullptr, VNQ_BOARD_ROOT_WRITE, "--root <dir>") != 0) {
        *refusal = QFile::decodeName(taken->refusal);
        return std::nullopt;
    }
    return MockBoardRoot(QFile::decodeName(taken->path));
}
