// Linked into a Windows DLL whose GCC runtime is static (ruv_static_gcc_runtime).
//
// On 32-bit MinGW, C++ exceptions unwind with DWARF tables that the DLL's
// start-up code registers with libgcc. It registers them with the shared
// libgcc_s_dw2-1.dll whenever that DLL is already in the process (as it is
// in a host built by MinGW with the shared runtime: the stand-in host, the
// tests), yet the DLL's own, static unwinder looks only in its own registry.
// There it finds nothing, and the first exception thrown inside the DLL,
// even one caught inside it, ends the process. So in exactly that case the
// DLL's tables are registered with its own unwinder as well. In a host
// without libgcc_s_dw2-1.dll (a host built with another compiler) the
// start-up code already registers them there, and nothing is done here.
#if defined(_WIN32) && defined(__GNUC__) && !defined(__clang__) && !defined(_WIN64)

#include <windows.h>

#include <cstdint>

extern "C" {
// The static unwinder's registry (libgcc_eh.a, linked into the DLL).
void __register_frame_info(const void* begin, void* object);
void* __deregister_frame_info(const void* begin);
// The DLL's own image.
extern IMAGE_DOS_HEADER __ImageBase;
// A label inside the DLL's .eh_frame section, defined below.
extern const char ruv_eh_frame_marker[];
}

// The label sits at the start of this file's share of .eh_frame; the section
// that holds it is the DLL's .eh_frame, which starts with the first table and
// ends with the terminator that crtend.o puts last.
asm(".section .eh_frame,\"dr\"\n"
    ".globl _ruv_eh_frame_marker\n"
    "_ruv_eh_frame_marker:\n"
    ".text\n");

namespace {

const char* EhFrameStart() {
    auto* base = reinterpret_cast<const unsigned char*>(&__ImageBase);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + __ImageBase.e_lfanew);
    const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt);
    const auto marker = reinterpret_cast<std::uintptr_t>(ruv_eh_frame_marker);
    for (unsigned i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section) {
        const auto start = reinterpret_cast<std::uintptr_t>(base) + section->VirtualAddress;
        if (marker >= start && marker < start + section->Misc.VirtualSize) {
            return reinterpret_cast<const char*>(start);
        }
    }
    return nullptr;
}

// The registry's bookkeeping for one object: opaque to us, a few pointers in
// size; this is more than it needs, and zeroed as it must be.
alignas(16) void* registryObject[16];
const char* registeredFrames = nullptr;

struct StaticUnwinderRegistration {
    StaticUnwinderRegistration() {
        if (GetModuleHandleA("libgcc_s_dw2-1.dll") == nullptr) {
            return;
        }
        registeredFrames = EhFrameStart();
        if (registeredFrames != nullptr) {
            __register_frame_info(registeredFrames, registryObject);
        }
    }
    ~StaticUnwinderRegistration() {
        if (registeredFrames != nullptr) {
            __deregister_frame_info(registeredFrames);
        }
    }
    StaticUnwinderRegistration(const StaticUnwinderRegistration&) = delete;
    StaticUnwinderRegistration& operator=(const StaticUnwinderRegistration&) = delete;
};

// Constructed before any other code of the DLL can run: the DLL's own
// constructors could throw.
__attribute__((init_priority(101))) StaticUnwinderRegistration registration;

}  // namespace

#endif
