#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class QFile;

// Reading only what is a regular file. Opening a FIFO for reading waits for a writer that may never
// come, a device may never answer, a socket cannot be opened at all and a folder holds no content:
// each is refused here, at once, and left where it is, since it is not the damaged file a save
// could replace. Every file the program reads, of its own or of the user's, is opened here.
namespace RegularFile {

enum class Opened {
    // Open for reading, a regular file.
    ok,
    // Nothing is there (a dangling symbolic link neither): not an error.
    missing,
    // There but not a regular file: a FIFO, a socket, a device or a folder.
    notRegular,
    // There but the system refused it (permissions, say), or reading it failed.
    refused,
};

// Opens the file named by `file.fileName()` read-only, never waiting on what is at that name. On
// `notRegular` or `refused`, `error` holds why ("a FIFO, not a regular file", "Permission
// denied"); the name is
// looked at twice, before and after it is opened, so that a file swapped for a FIFO meanwhile is
// refused as well.
Opened open(QFile& file, QString* error = nullptr, QIODevice::OpenMode extra = {});

// The whole content of the regular file at `path`, at most `maxBytes` of it when that is not
// negative (one byte more is read, so that the caller can tell a larger file). `error` as above;
// a read that failed midway is `refused`.
Opened read(const QString& path, QByteArray* bytes, QString* error = nullptr, qint64 maxBytes = -1);

// What a file of this mode (stat's st_mode) is, for an error: "a FIFO, not a regular file".
QString notRegular(unsigned mode);

} // namespace RegularFile
