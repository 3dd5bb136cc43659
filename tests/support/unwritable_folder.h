#pragma once

// A folder in which no file can be made or renamed for the lifetime of the object, whoever runs the
// test: immutable where the user may set that flag (it binds the superuser too), otherwise without
// write permission (which binds every other user). Header-only.

#include <QFile>
#include <QFileDevice>
#include <QString>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

class UnwritableFolder
{
public:
    explicit UnwritableFolder(const QString &path) : path_(path)
    {
        if (set_immutable(true))
            how_ = How::Immutable;
        else if (::geteuid() != 0 &&
                 QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::ExeOwner))
            how_ = How::Permissions;
    }
    ~UnwritableFolder()
    {
        if (how_ == How::Immutable)
            set_immutable(false);
        QFile::setPermissions(path_,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnwritableFolder(const UnwritableFolder &) = delete;
    UnwritableFolder &operator=(const UnwritableFolder &) = delete;

    // False when neither way was open to the test.
    bool isValid() const { return how_ != How::None; }
    // Whether only the permissions hold it: the program gives its own folders their owner's write back.
    bool by_permissions() const { return how_ == How::Permissions; }

private:
    enum class How { None, Immutable, Permissions };

    bool set_immutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString path_;
    How how_ = How::None;
};
