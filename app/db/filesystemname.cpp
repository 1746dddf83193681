#include "filesystemname.h"

#include <QFile>
#include <QFileInfo>

#include <sys/vfs.h>

namespace vnq {

namespace {

// The magic numbers of statfs(2) of the file systems a store's folder or a stick may be on.
const struct {
    unsigned long magic;
    const char* name;
} names[] = {
    {0x6969, "nfs"},           {0xFE534D42, "smb2"},       {0xFF534D42, "cifs"},     {0x65735546, "fuse"},
    {0x2011BAB0, "exfat"},     {0x4d44, "vfat"},           {0x5346544e, "ntfs"},     {0x72b6, "jffs2"},
    {0x24051905, "ubifs"},     {0xEF53, "ext4"},           {0x58465342, "xfs"},      {0x9123683E, "btrfs"},
    {0x01021994, "tmpfs"},     {0x794c7630, "overlayfs"},  {0xF2F52010, "f2fs"},     {0x73717368, "squashfs"},
};

}  // namespace

QString fileSystemName(const QString& file)
{
    struct statfs info;
    if (::statfs(QFile::encodeName(QFileInfo(file).path()).constData(), &info) != 0)
        return QStringLiteral("an unknown file system");
    const unsigned long magic = static_cast<unsigned long>(info.f_type) & 0xFFFFFFFFUL;
    for (const auto& known : names) {
        if (known.magic == magic)
            return QString::fromLatin1(known.name);
    }
    return QStringLiteral("a file system of type 0x%1").arg(magic, 0, 16);
}

}  // namespace vnq
