// The format readers the dispatcher can run, by the names its extension
// table uses. A reader plugs in with one line here, e.g.
//   dispatcher.RegisterReader("CPHIFile_1::Convert",
//       [](CReaderCall& c) { CPHIFile_1 r; return r.Convert(c.path, c.mode); });
#include "convert/ConvertDispatcher.h"

void RegisterFormatReaders(CConvertDispatcher& /*dispatcher*/)
{
}
