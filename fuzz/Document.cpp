#include "fuzz/FuzzEntries.h"

#include "core/file/DocumentFile.h"
#include "core/entities/EntityRegistration.h"
#include "core/model/QV_01Cmp2D.h"
#include "core/file/Stream.h"
#include "core/model/UserNotifier.h"

#include <exception>

namespace {

// The loaders' message boxes go nowhere while fuzzing.
class TSilentNotifier final : public TUserNotifier {
public:
    void ShowMessage(EMessageKind, const std::string&, const std::string&) override {}
    EUserAnswer AskYesNo(const std::string&, const std::string&) override { return EUserAnswer::Yes; }
};

class TSilence {
public:
    TSilence() : m_Previous(SetUserNotifier(&m_Notifier)) {}
    ~TSilence() { SetUserNotifier(m_Previous); }
    TSilence(const TSilence&) = delete;
    TSilence& operator=(const TSilence&) = delete;

private:
    TSilentNotifier m_Notifier;
    TUserNotifier* m_Previous;
};

} // namespace

// The bytes as a document file, then as a block library. Whatever a load
// kept must save, and the saved document must read back without error; a
// load that said it read the whole file gets back every object it kept.
int KbFuzzDocument(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterEntityClasses();
        return true;
    }();
    (void)registered;
    const TSilence silence;

    TQV_01Cmp2D document;
    bool whole = false;
    try {
        TMemoryStream in(data, size);
        whole = !document.LoadFromStream(in, false).Partial;
    } catch (const std::exception&) {
        // Damaged input: the error is the expected answer.
    }
    TMemoryStream out;
    document.SaveToStream(out);
    out.SetPosition(0);
    // What a whole load gives, a save gives back whole: every object and
    // every source block. After a partial load the reload may say so too.
    TQV_01Cmp2D again;
    bool wholeAgain = false;
    try {
        wholeAgain = !again.LoadFromStream(out, false).Partial;
    } catch (const std::exception&) {
    }
    if (whole && (!wholeAgain || again.ObjectsCount() != document.ObjectsCount() ||
                  again.SourceBlocksCount() != document.SourceBlocksCount()))
        __builtin_trap();

    TQV_01Cmp2D library;
    try {
        TMemoryStream in(data, size);
        (void)library.LoadLibrary(in);
    } catch (const std::exception&) {
    }
    return 0;
}
