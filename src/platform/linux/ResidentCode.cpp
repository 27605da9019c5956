/*
 * Drops the resident pages of the read-only loaded segments of every object in the process.
 * ReleaseResidentCode gives up at once when /proc reports a tracer. Otherwise it walks the loaded
 * objects with dl_iterate_phdr. For each object, ReleaseObject skips the vDSO and objects with
 * text relocations, then issues MADV_DONTNEED on the whole pages of each non-writable PT_LOAD
 * segment. The page size, the vDSO address and the running byte count travel in the shared Release
 * context.
 */
#include "linux/ResidentCode.h"

#include <elf.h>
#include <link.h>
#include <sys/auxv.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace lexora {
namespace {

struct Release {
    std::uintptr_t pageSize;
    std::uintptr_t vdso;  // the kernel's own object: not backed by a file
    std::size_t bytes = 0;
};

// The TracerPid value counts as traced when it holds any non-zero digit, so "TracerPid:\t0" is
// untraced. If the file cannot be read, the process counts as untraced.
bool IsTraced()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("TracerPid:", 0) == 0) {
            return line.find_first_of("123456789") != std::string::npos;
        }
    }
    return false;
}

// Text relocations make the loader write into read-only segments: their pages
// then hold what the file does not.
bool HasTextRelocations(const dl_phdr_info& info)
{
    for (ElfW(Half) i = 0; i < info.dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info.dlpi_phdr[i];
        if (segment.p_type != PT_DYNAMIC) {
            continue;
        }
        // The dynamic section lies at the object's load bias plus its p_vaddr. Its entries are
        // read until the DT_NULL tag.
        for (auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info.dlpi_addr + segment.p_vaddr);
             entry->d_tag != DT_NULL; ++entry) {
            if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0)) {
                return true;
            }
        }
    }
    return false;
}

bool IsVdso(const dl_phdr_info& info, std::uintptr_t vdso)
{
    if (vdso == 0) {
        return false;
    }
    const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(vdso);
    // The vDSO is recognised by its program headers lying at its ELF header address plus e_phoff.
    return reinterpret_cast<std::uintptr_t>(info.dlpi_phdr) == vdso + header->e_phoff;
}

int ReleaseObject(dl_phdr_info* info, std::size_t, void* context)
{
    Release& release = *static_cast<Release*>(context);
    if (IsVdso(*info, release.vdso) || HasTextRelocations(*info)) {
        // Returning 0 makes dl_iterate_phdr go on to the next object.
        return 0;
    }
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0) {
            continue;
        }
        // Whole pages inside the segment only: a page it shares with a neighbour stays.
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        // With a 4096-byte page, start 0x1234 and p_filesz 0x5000, first is 0x2000 and end is
        // 0x6000, so 0x4000 bytes are released.
        const std::uintptr_t first = (start + release.pageSize - 1) & ~(release.pageSize - 1);
        const std::uintptr_t end = (start + segment.p_filesz) & ~(release.pageSize - 1);
        if (end > first && ::madvise(reinterpret_cast<void*>(first), end - first, MADV_DONTNEED) == 0) {
            // Bytes are counted only when madvise succeeds.
            release.bytes += end - first;
        }
    }
    return 0;
}

}  // namespace

std::size_t ReleaseResidentCode()
{
    if (IsTraced()) {
        return 0;
    }
    Release release{static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE)), ::getauxval(AT_SYSINFO_EHDR)};
    ::dl_iterate_phdr(&ReleaseObject, &release);
    return release.bytes;
}

}  // namespace lexora
