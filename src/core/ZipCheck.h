#pragma once
// Reading a ZIP archive back whole (an XLSX file is one): the archive's directory is complete,
// every entry inflates to the size and checksum it records, and every XML part parses to its
// end. A library that writes its parts through temporary files may not notice that a write
// failed; the part then ends mid-way in an archive that is otherwise sound, which only reading
// the part back shows.
#include <QString>

namespace Quillon {

// True when the file at path is a whole archive as described above.
bool ZipArchiveIsWhole(const QString& path);

} // namespace Quillon
