// The format readers the dispatcher can run, by the names its extension
// table uses. A reader plugs in with one line here, e.g.
//   dispatcher.RegisterReader("CPHIFile_1::Convert",
//       [](CReaderCall& c) { CPHIFile_1 r; return r.Convert(c.path, c.mode); });
#include "convert/ConvertDispatcher.h"

#include "formats/vendor/LHFileSet.h"
#include "formats/vendor/ScientaASCII.h"
#include "formats/vendor/ScientaIgor.h"

void RegisterFormatReaders(CConvertDispatcher& dispatcher)
{
    dispatcher.RegisterReader("CLHFileSet::Convert", [](CReaderCall& c) { return CLHFileSet().Convert(c.path); });
    dispatcher.RegisterReader("CScientaASCII::ConvertSci", [](CReaderCall& c) { return CScientaASCII().ConvertSci(c.path); });
    dispatcher.RegisterReader("CScientaASCII::ConvertRhw", [](CReaderCall& c) { return CScientaASCII().ConvertRhw(c.path); });
    dispatcher.RegisterReader("CScientaASCII::ConvertNus", [](CReaderCall& c) { return CScientaASCII().ConvertNus(c.path); });
    dispatcher.RegisterReader("CScientaIgor::ConvertPxt", [](CReaderCall& c) {
        const std::string input = c.path;
        return CScientaIgor().ConvertPxt(input.c_str(), c.path);
    });
    dispatcher.RegisterReader("CScientaIgor::ConvertIbw", [](CReaderCall& c) {
        const std::string input = c.path;
        return CScientaIgor().ConvertIbw(input.c_str(), c.path);
    });
}
