#include "eocdb/tables/eoc_dpc_shm.h"

#include <sys/shm.h>

#include <cerrno>
#include <cstring>

#include "common/logger.h"

namespace eoc {
namespace {

constexpr Logger logger{"eoc_dpc_shm"};

constexpr int permissions = 0660;

constexpr SegmentTexts fill_texts{
    .no_key = "SHM-BLOCK init ERR: ftok",
    .no_segment = "SHM-BLOCK init ERR: shmget (CREATE)",
    .not_attached = "SHM-BLOCK init ERR: shmat",
    .not_detached = "SHM-BLOCK init ERR: shmdt",
};

constexpr SegmentTexts remove_texts{
    .no_key = "SHM-BLOCK remove ERR: ftok",
    .no_segment = "SHM-BLOCK remove ERR: shmget",
};

}  // namespace

int Segment::fill(const void* data) const {
    void* memory = nullptr;
    if (const int result = attach(fill_texts, key_file, IPC_CREAT | permissions, memory)) return result;
    std::memcpy(memory, data, size);
    return detach(fill_texts, key_file, memory);
}

int Segment::remove() const {
    const int id = look_up(remove_texts, key_file, 0);
    if (id < 0) return id;
    if (shmctl(id, IPC_RMID, nullptr) == 0) return EOC_OK;
    return logger.fail(EOC_SHM_FAILED, "SHM-BLOCK remove ERR: shmctl - IPCRM", key_file, errno);
}

int Segment::refuse_argument() const { return logger.fail(EOC_BAD_ARGUMENT, no_argument, "", errno); }

/// The segment's id, or a negative code.
int Segment::look_up(const SegmentTexts& failures, const char* detail, int flags) const {
    const key_t key = ftok(key_file, project_id);
    if (key == -1) return logger.fail(EOC_NO_RESOURCE, failures.no_key, detail, errno);
    const int id = shmget(key, size, flags);
    return id >= 0 ? id : logger.fail(EOC_SHM_FAILED, failures.no_segment, detail, errno);
}

int Segment::attach(const SegmentTexts& failures, const char* detail, int flags, void*& memory) const {
    const int id = look_up(failures, detail, flags);
    if (id < 0) return id;
    memory = shmat(id, nullptr, 0);
    if (reinterpret_cast<intptr_t>(memory) != -1) return EOC_OK;
    return logger.fail(EOC_SHM_FAILED, failures.not_attached, detail, errno);
}

int Segment::detach(const SegmentTexts& failures, const char* detail, const void* memory) {
    return shmdt(memory) == 0 ? EOC_OK : logger.fail(EOC_SHM_FAILED, failures.not_detached, detail, errno);
}

}  // namespace eoc
