// The told-retort record of saved games from any bytes: a record that loads
// saves back to the same bytes, key order being the record's own.
#include "framework/ByteReader.h"
#include "framework/ByteWriter.h"
#include "game/AdventureDialogManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CAdventureDialogManager dialog;
    CByteReader in(data, size);
    if (!dialog.LoadToldRetorts(in))
        return 0;
    CByteWriter out;
    dialog.SaveToldRetorts(out);
    CAdventureDialogManager again;
    CByteReader reread(out.Bytes());
    if (!again.LoadToldRetorts(reread) || again.GetToldRetorts() != dialog.GetToldRetorts())
        __builtin_trap();
    return 0;
}
