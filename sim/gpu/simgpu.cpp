/*
 * Simulates the device node, register window and GPU that a driver talks to. The dev* calls stand
 * in for open, close, fcntl, ioctl, mmap and munmap, and load32/store32 service accesses to the
 * mapped register window. Words stored to the FIFOs, or read from a kicked command buffer, are
 * decoded and come back as unitWrite, vpStart, vpData and the SPC calls. Those calls update
 * per-unit register shadows, which reads return, and forward the work to an executor, the built-in
 * GpuModel unless another is set. Finished work raises bits in intrStat_, and every call is
 * recorded in a bounded log. Tests script reads, ioctl failures and answers, and mmap failures,
 * and powerOn on each successful open resets the device but keeps those scripts.
 */
#include "simgpu.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <fcntl.h>

#include "cgl_memreg.h"
#include "cgl_packet.h"
#include "cgl_unitreg.h"
#include "model/gpu_model.h"
#include "lx740_ioctl.h"

namespace simgpu {
namespace {

// The LX_EXTDEV_PORTID value that sends the next access inside the window view to the MMU unit
// rather than to Memif.
constexpr uint32_t kMmuPort = 2;
// Window offsets 512 to 764, both included, are routed by the port selection; every other offset
// belongs to the Mem unit.
constexpr uint32_t kWindowViewFirst = 512;
constexpr uint32_t kWindowViewLast = 764;
constexpr uint64_t kGpuAddressLimit = 0x100000000ull;

// GPU memory must lie below 4 GiB: with the GPU MMU on, GPU addresses are process addresses.
void* mapLow(size_t length)
{
#ifdef MAP_32BIT
    // MAP_32BIT asks Linux to place the mapping in the low 2 GiB, which lies under the limit.
    return mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
#else
    // Without MAP_FIXED the address is only a hint, and the kernel may place the mapping
    // elsewhere, so the end is checked below.
    void* p = mmap(reinterpret_cast<void*>(0x40000000), length, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // For example, a mapping placed at 0xFFFF0000 with length 0x20000 ends at 0x100010000, past
    // the limit, so it is unmapped and the call fails with ENOMEM.
    if (p != MAP_FAILED && reinterpret_cast<uint64_t>(p) + length > kGpuAddressLimit) {
        munmap(p, length);
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return p;
#endif
}

}  // namespace

SimGpu& device()
{
    // A function-local static: a single instance per process, built on the first call.
    static SimGpu gpu;
    return gpu;
}

SimGpu::SimGpu()
    : model_(std::make_unique<GpuModel>(*this))
{
    // The built-in model is the executor until setExecutor names another.
    executor_ = model_.get();
}

SimGpu::~SimGpu() = default;

void SimGpu::setExecutor(Executor* executor)
{
    // Passing null goes back to the built-in model.
    executor_ = executor ? executor : model_.get();
}

void SimGpu::setLogLimit(size_t entries)
{
    logLimit_ = entries;
    // Trims both FIFO word logs and the event log to their newest `entries` items and counts the
    // removed ones in dropped_. For example, limit 100 with 150 words erases the first 50. A limit
    // of 0 empties them.
    for (auto* words : {&cfifoWords_, &sfifoWords_})
        if (words->size() > entries) {
            dropped_ += words->size() - entries;
            words->erase(words->begin(), words->end() - static_cast<long>(entries));
        }
    if (log_.size() > entries) {
        dropped_ += log_.size() - entries;
        log_.erase(log_.begin(), log_.end() - static_cast<long>(entries));
    }
}

// Appends within the limit; when full, the oldest quarter goes at once so that a long run
// costs amortised constant time per entry.
template <typename T>
void SimGpu::keep(std::vector<T>& entries, const T& entry)
{
    // A limit of 0 keeps nothing but still counts every entry as dropped.
    if (logLimit_ == 0) {
        ++dropped_;
        return;
    }
    if (entries.size() >= logLimit_) {
        // For example, with limit 1000 the 1000th append first removes 250 entries, leaving 751.
        // Limits 1 to 3 drop one entry at a time.
        size_t drop = std::max<size_t>(1, logLimit_ / 4);
        entries.erase(entries.begin(), entries.begin() + static_cast<long>(drop));
        dropped_ += drop;
    }
    entries.push_back(entry);
}

// Busy bits 0-12 as configured; bits 24-25 the colour-buffer pair the pixel engine writes and
// bits 26-27 the pair shown, both as LX_PE_OVG_BUF_SWAP chose them.
uint32_t SimGpu::busyStatus() const
{
    uint32_t swap = reg(Unit::PE, LX_PE_OVG_BUF_SWAP);
    // For example, swap 0x00010002 puts 2 into bits 24-25 and 1 into bits 26-27.
    return (config_.busy & CGL_BUSY_ALL) | (swap & 3u) << 24 | ((swap >> 16) & 3u) << 26;
}

// ---- Scripts ----

void SimGpu::scriptReads(uint32_t offset, std::vector<uint32_t> values)
{
    // Values queue per offset, in order. load32 takes one value from the front of the queue for
    // each read until it is empty, then falls back to the normal register value.
    auto& queue = scriptedReads_[offset];
    queue.insert(queue.end(), values.begin(), values.end());
}

void SimGpu::failIoctl(unsigned long request, int err, int times)
{
    // One failure is queued per call; devIoctl consumes one for each matching request, so normal
    // answers resume after `times` calls.
    for (int i = 0; i < times; ++i)
        ioctlFailures_[request].push_back(err);
}

void SimGpu::answerIoctl(unsigned long request, uint32_t value)
{
    // This value replaces the config value, and only for the two requests that answer through a
    // pointer.
    ioctlAnswers_[request] = value;
}

void SimGpu::failMmap(uint64_t offset, int err)
{
    // It is not consumed: every mmap at this offset fails until restoreDefaults.
    mmapFailures_[offset] = err;
}

void SimGpu::restoreDefaults()
{
    // Everything tests configured or scripted is cleared, including the log and the drop count.
    // Then the device state is reset as on an open.
    config_ = Config{};
    scriptedReads_.clear();
    ioctlFailures_.clear();
    ioctlAnswers_.clear();
    mmapFailures_.clear();
    logLimit_ = kDefaultLogLimit;
    dropped_ = 0;
    log_.clear();
    cfifoWords_.clear();
    sfifoWords_.clear();
    powerOn();
}

// ---- Queries ----

std::vector<Event> SimGpu::select(Stream stream, Kind kind, Unit unit) const
{
    // A linear scan of the retained log, so events already trimmed by the limit are not found.
    std::vector<Event> out;
    for (const Event& e : log_)
        if (e.stream == stream && e.kind == kind && e.unit == unit)
            out.push_back(e);
    return out;
}

uint32_t SimGpu::reg(Unit unit, uint32_t reg) const
{
    // A unit or register that was never written reads as 0.
    auto u = shadows_.find(unit);
    if (u == shadows_.end())
        return 0;
    auto r = u->second.find(reg);
    return r == u->second.end() ? 0 : r->second;
}

uint32_t SimGpu::peTable(uint32_t position) const
{
    auto it = peTable_.find(position);
    return it == peTable_.end() ? 0 : it->second;
}

uint8_t* SimGpu::gpuPointer(uint32_t address, size_t length, Resolution how) const
{
    // The MMU is used when it is forced, or when it is left to the configuration and the driver
    // turned MMU mode on.
    const bool throughMmu = how == Resolution::Mmu || (how == Resolution::AsConfigured && mmuMode_ != 0);
    const uint64_t end = static_cast<uint64_t>(address) + length;
    if (memWindow_) {
        const uint64_t start = reinterpret_cast<uintptr_t>(memWindow_);
        // Without the MMU a bus address is an offset from gpuBusBase into the memory window. For
        // example, base 0x80000000 and a window at 0x10000000 map 0x80001000 to 0x10001000. With
        // the MMU the address is the process address itself.
        const bool mapped = throughMmu || address >= config_.gpuBusBase;
        const uint64_t cpu = throughMmu ? address : start + (static_cast<uint64_t>(address) - config_.gpuBusBase);
        if (mapped && cpu >= start && cpu + length <= start + memLength_)
            return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(cpu));
    }
    // MMU resolution never falls back to the apertures.
    if (how == Resolution::Mmu)
        return nullptr;
    // upper_bound finds the first aperture starting above the address, so its predecessor is the
    // only candidate. For example, with an aperture at 0x1000 of length 0x100, a read of 0x20
    // bytes at 0x10F0 ends at 0x1110, which is past its end, so the result is null.
    auto next = apertures_.upper_bound(address);
    if (next == apertures_.begin())
        return nullptr;
    auto aperture = std::prev(next);
    if (end > static_cast<uint64_t>(aperture->first) + aperture->second.length)
        return nullptr;
    return aperture->second.cpu + (address - aperture->first);
}

void SimGpu::addAperture(uint32_t busAddress, uint8_t* cpu, size_t length)
{
    // A second aperture at the same bus address replaces the first.
    apertures_[busAddress] = Aperture{cpu, length};
}

void SimGpu::removeAperture(uint32_t busAddress)
{
    apertures_.erase(busAddress);
}

// ---- Device calls ----

int SimGpu::devOpen(const char* path, int flags)
{
    noteActivity();
    // The open is recorded before any check, so failed opens appear in the log too.
    record(Stream::Driver, Kind::Open, Unit::None, 0, static_cast<uint32_t>(flags));
    if (!config_.devicePresent || std::strcmp(path, LX740_DEVICE_NODE) != 0) {
        errno = ENOENT;
        return -1;
    }
    // The device has a single holder: a second open before a close fails with EBUSY.
    if (fdOpen_) {
        errno = EBUSY;
        return -1;
    }
    fdOpen_ = true;
    fdFlags_ = 0;
    powerOn();
    return kFd;
}

// Only one user may hold the device, so every open is a first open: the driver resets the GPU
// and no register, table, instruction word or half-decoded packet of an earlier user survives.
// What tests configured or scripted (config, faults, answers, the log) stays.
void SimGpu::powerOn()
{
    shadows_.clear();
    peTable_.clear();
    peTablePosition_ = 0;
    std::fill(iram_.begin(), iram_.end(), 0u);
    intrStat_ = 0;
    readback_ = 0;
    portId_ = 0;
    lastXptWasEdgeScanStart_ = false;
    cfifo_.reset();
    sfifo_.reset();
    // This is decided before model_ is replaced, because the old pointer dangles afterwards. Only
    // the built-in executor is repointed to the new model; an executor set by a test is kept.
    const bool builtIn = executor_ == model_.get();
    model_ = std::make_unique<GpuModel>(*this);
    if (builtIn)
        executor_ = model_.get();
}

int SimGpu::devClose(int fd)
{
    noteActivity();
    record(Stream::Driver, Kind::Close, Unit::None, 0, static_cast<uint32_t>(fd));
    if (fd != kFd || !fdOpen_) {
        errno = EBADF;
        return -1;
    }
    // Closing leaves the mappings and all device state alone until the next open resets the state.
    fdOpen_ = false;
    return 0;
}

int SimGpu::devFcntl(int fd, int cmd, int arg)
{
    noteActivity();
    record(Stream::Driver, Kind::Fcntl, Unit::None, static_cast<uint32_t>(cmd), static_cast<uint32_t>(arg));
    if (fd != kFd || !fdOpen_) {
        errno = EBADF;
        return -1;
    }
    // Only F_GETFD and F_SETFD are handled; every other command fails with EINVAL.
    if (cmd == F_GETFD)
        return fdFlags_;
    if (cmd == F_SETFD) {
        fdFlags_ = arg;
        return 0;
    }
    errno = EINVAL;
    return -1;
}

int SimGpu::devIoctl(int fd, unsigned long request, uintptr_t arg)
{
    noteActivity();
    // These two requests pass a pointer to receive the answer, so the log records 0 in place of
    // the pointer.
    bool byPointer = request == OVG_IOC_GET_TXMEM_MAPOFFSET || request == TVMEM_IOC_GET_GPU_TXMEM_BASE;
    record(Stream::Driver, Kind::Ioctl, Unit::None, static_cast<uint32_t>(request),
           byPointer ? 0 : static_cast<uint32_t>(arg));
    if (fd != kFd || !fdOpen_) {
        errno = EBADF;
        return -1;
    }
    // Scripted failures come before any other handling, even for unknown requests, and each call
    // consumes one.
    auto failures = ioctlFailures_.find(request);
    if (failures != ioctlFailures_.end() && !failures->second.empty()) {
        errno = failures->second.front();
        failures->second.pop_front();
        return -1;
    }
    auto answer = ioctlAnswers_.find(request);
    switch (request) {
    case OVG_IOC_GET_TXMEM_MAPOFFSET: {
        uint32_t size = answer != ioctlAnswers_.end() ? answer->second : config_.regWindowSize;
        // `arg` is taken as a pointer to a 32-bit result.
        std::memcpy(reinterpret_cast<void*>(arg), &size, sizeof size);
        return 0;
    }
    case TVMEM_IOC_GET_GPU_TXMEM_BASE: {
        uint32_t base = answer != ioctlAnswers_.end() ? answer->second : config_.gpuBusBase;
        std::memcpy(reinterpret_cast<void*>(arg), &base, sizeof base);
        return 0;
    }
    case OVG_IOC_SET_MMU_MODE:
        // Any nonzero argument turns the mode on.
        mmuMode_ = static_cast<int>(arg) != 0;
        return 0;
    case TVMEM_IOC_SET_INTR_MODE:
        intrMode_ = static_cast<int>(arg) != 0;
        return 0;
    case OVG_IOC_WAIT_INTR:
        // The wait succeeds at once if any requested bit is already raised, and it clears nothing;
        // only LX_INTR_CLEAR does.
        if ((intrStat_ & static_cast<uint32_t>(arg)) != 0)
            return 0;
        {
            char text[96];
            std::snprintf(text, sizeof text, "the interrupt wait for 0x%08x can never end: LX_INTR_STAT is 0x%08x",
                          static_cast<uint32_t>(arg), intrStat_);
            // fatal aborts, so control never falls through to the default case.
            fatal(text);
        }
    default:
        errno = ENOTTY;
        return -1;
    }
}

void* SimGpu::devMmap(size_t length, int fd, uint64_t offset)
{
    noteActivity();
    record(Stream::Driver, Kind::Mmap, Unit::None, static_cast<uint32_t>(offset), static_cast<uint32_t>(length));
    if (fd != kFd || !fdOpen_) {
        errno = EBADF;
        return MAP_FAILED;
    }
    // A scripted failure is checked before the length and offset checks.
    auto failure = mmapFailures_.find(offset);
    if (failure != mmapFailures_.end()) {
        errno = failure->second;
        return MAP_FAILED;
    }
    if (length == 0) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    // Offset 0 maps the register window, and offset regWindowSize maps the memory window. Each can
    // be mapped only once until it is unmapped.
    if (offset == 0) {
        if (regWindow_) {
            errno = EBUSY;
            return MAP_FAILED;
        }
        // Inaccessible: every register access has to come through load32/store32.
        void* p = mmap(nullptr, length, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            return MAP_FAILED;
        regWindow_ = p;
        regLength_ = length;
        return p;
    }
    if (offset == config_.regWindowSize) {
        if (memWindow_) {
            errno = EBUSY;
            return MAP_FAILED;
        }
        // The memory window is mapped low so that, in MMU mode, GPU addresses can be process
        // addresses.
        void* p = mapLow(length);
        if (p == MAP_FAILED)
            return MAP_FAILED;
        memWindow_ = p;
        memLength_ = length;
        return p;
    }
    errno = EINVAL;
    return MAP_FAILED;
}

int SimGpu::devMunmap(void* addr, size_t length)
{
    noteActivity();
    record(Stream::Driver, Kind::Munmap, Unit::None, 0, static_cast<uint32_t>(length));
    // Both the address and the length must match the mapping exactly; any other unmap fails with
    // EINVAL.
    if (addr && addr == regWindow_ && length == regLength_) {
        munmap(regWindow_, regLength_);
        regWindow_ = nullptr;
        regLength_ = 0;
        return 0;
    }
    if (addr && addr == memWindow_ && length == memLength_) {
        munmap(memWindow_, memLength_);
        memWindow_ = nullptr;
        memLength_ = 0;
        return 0;
    }
    errno = EINVAL;
    return -1;
}

uint32_t SimGpu::mmioOffset(uintptr_t address) const
{
    uintptr_t start = reinterpret_cast<uintptr_t>(regWindow_);
    // An unmapped window, an out-of-range address or an unaligned address aborts. For example,
    // with regLength_ 0x1000, address start + 0xFFE is both unaligned and past the end.
    if (!regWindow_ || address < start || address + 4 > start + regLength_ || (address & 3) != 0) {
        char text[96];
        std::snprintf(text, sizeof text, "register access at 0x%lx outside the register window",
                      static_cast<unsigned long>(address));
        fatal(text);
    }
    return static_cast<uint32_t>(address - start);
}

Unit SimGpu::windowUnit(uint32_t offset)
{
    if (offset < kWindowViewFirst || offset > kWindowViewLast)
        return Unit::Mem;
    // The port selection holds for one access.
    Unit unit = portId_ == kMmuPort ? Unit::Mmu : Unit::Memif;
    // The selection is reset after any access inside the view, reads included, so the MMU port
    // must be chosen again before each access.
    portId_ = 0;
    return unit;
}

uint32_t SimGpu::load32(uintptr_t address)
{
    uint32_t offset = mmioOffset(address);
    uint32_t value;
    bool scripted = false;
    auto script = scriptedReads_.find(offset);
    // A scripted value overrides even the status registers.
    if (script != scriptedReads_.end() && !script->second.empty()) {
        value = script->second.front();
        script->second.pop_front();
        scripted = true;
    } else {
        switch (offset) {
        case LX_CFIFO_STAT: value = config_.cfifoDepth; break;
        case LX_SFIFO_STAT: value = config_.sfifoDepth; break;
        case LX_IP_REV: value = config_.ipRev; break;
        case LX_INTR_STAT: value = intrStat_; break;
        case LX_READBACK: value = readback_; break;
        case LX_BUSY_STAT: value = busyStatus(); break;
        default: {
            Unit unit = windowUnit(offset);
            value = reg(unit, offset);
            break;
        }
        }
    }
    record(Stream::Mmio, Kind::Read, Unit::Mem, offset, value);
    // Scripted reads only count as activity. Other reads feed the spin detector, which aborts on a
    // long run of identical reads.
    if (scripted)
        noteActivity();
    else
        noteRead(offset, value);
    return value;
}

void SimGpu::store32(uintptr_t address, uint32_t value)
{
    uint32_t offset = mmioOffset(address);
    noteActivity();
    switch (offset) {
    // FIFO words are not shadowed or recorded as events. Each FIFO gets its own LX_MISC_CTRL bit
    // from the Mem unit's shadow.
    case LX_CFIFO:
        keep(cfifoWords_, value);
        cfifo_.push(value, (reg(Unit::Mem, LX_MISC_CTRL) & CGL_MISC_CTRL_CFIFO_TERM) != 0);
        return;
    case LX_SFIFO:
        keep(sfifoWords_, value);
        sfifo_.push(value, (reg(Unit::Mem, LX_MISC_CTRL) & CGL_MISC_CTRL_SFIFO_TERM) != 0);
        return;
    default:
        break;
    }
    Unit unit = windowUnit(offset);
    // Other offsets are recorded and shadowed first, so the side effects below, and any later
    // read, see the value.
    record(Stream::Mmio, Kind::Write, unit, offset, value);
    shadow(unit)[offset] = value;
    switch (offset) {
    case LX_INTR_CLEAR:
        // Only a write through the Mem unit clears the written bits. For example, a status of 0x5
        // cleared with 0x4 leaves 0x1.
        if (unit == Unit::Mem)
            intrStat_ &= ~value;
        break;
    case LX_EXTDEV_PORTID:
        portId_ = value;
        break;
    case LX_CM_WCOUNT:
        // The register holds the word count minus one, so writing 0 kicks one word.
        kickCommandBuffer(value + 1);
        break;
    default:
        break;
    }
}

// ---- Work ----

void SimGpu::kickCommandBuffer(uint32_t words)
{
    uint32_t address = reg(Unit::Mem, LX_CM_ADDR);
    record(Stream::CmdBuf, Kind::Kick, Unit::None, address, words);
    // A busy command master is only reported; the buffer is still decoded.
    if (config_.busy & CGL_BUSY_CMD_MASTER)
        protocolError(Stream::CmdBuf, "command buffer started while the command master is busy");
    const uint8_t* data = gpuPointer(address, static_cast<size_t>(words) * 4);
    if (!data) {
        protocolError(Stream::CmdBuf, "command buffer outside GPU memory");
        return;
    }
    // The decoder is local to this kick, so a packet left incomplete at the end is reported and
    // then discarded. It is not carried over to the next buffer.
    CommandDecoder decoder(*this, Stream::CmdBuf);
    for (uint32_t i = 0; i < words; ++i) {
        uint32_t word;
        std::memcpy(&word, data + 4 * i, 4);
        // The flag is false here, where the FIFOs pass their LX_MISC_CTRL bit.
        decoder.push(word, false);
    }
    if (!decoder.betweenPackets())
        protocolError(Stream::CmdBuf, "command buffer ends inside a packet");
}

void SimGpu::dmaIn(uint32_t count)
{
    // The count register holds the word count minus one.
    uint32_t words = count + 1;
    uint32_t source = reg(Unit::VPCtrl, LX_DMA_IN_SADDR);
    // The destination register counts in units of four instructions.
    uint32_t first = reg(Unit::VPCtrl, LX_DMA_IN_DADDR) * 4 * CGL_VP_INST_WORDS;
    const uint8_t* data = gpuPointer(source, static_cast<size_t>(words) * 4);
    record(Stream::Gpu, Kind::Dma, Unit::VPIRam, first, words);
    // A DMA that fails the bounds check copies nothing, but the done interrupt is still raised.
    if (!data || first + words > iram_.size())
        protocolError(Stream::Gpu, "instruction-RAM DMA outside GPU memory or instruction RAM");
    else
        std::memcpy(&iram_[first], data, static_cast<size_t>(words) * 4);
    raise(CGL_INTR_DMA_IN_DONE);
}

void SimGpu::unitWrite(Stream stream, Unit unit, uint32_t reg, uint32_t value)
{
    record(stream, Kind::Write, unit, reg, value);
    // The shadow is updated before the executor is told, so executor reads of reg() already see
    // the new value.
    shadow(unit)[reg] = value;
    if (executor_)
        executor_->unitWrite(unit, reg, value);
    if (unit == Unit::XPT)
        lastXptWasEdgeScanStart_ = reg == LX_XPT_EDGE_SCAN_START && value == 1;
    switch (unit) {
    case Unit::XPT:
        if (reg == LX_XPT_SYNC && value == 1) {
            // The executor sees each sync before its interrupt bit is raised.
            if (executor_)
                executor_->sync(CGL_INTR_XPT_SYNC);
            raise(CGL_INTR_XPT_SYNC);
        }
        break;
    case Unit::VPCtrl:
        if (reg == LX_TE_SYNC && value == 1) {
            if (executor_)
                executor_->sync(CGL_INTR_TE_SYNC);
            raise(CGL_INTR_TE_SYNC);
        } else if (reg == LX_DMA_IN_COUNT) {
            dmaIn(value);
        }
        break;
    case Unit::PE:
        if (reg == LX_PE_OVG_SYNC && value == 1) {
            if (executor_)
                executor_->sync(CGL_INTR_PE_SYNC);
            raise(CGL_INTR_PE_SYNC);
        } else if (reg == LX_PE_OVG_TABLE_ADDR) {
            // Later table writes start at this position and advance one word per write.
            peTablePosition_ = value;
        } else if (reg == LX_PE_OVG_CP_START) {
            uint32_t entry[4];
            // Entry `value` spans table words value x 4 to value x 4 + 3. For example, entry 3
            // reads words 12-15, and unwritten words read as 0.
            for (uint32_t i = 0; i < 4; ++i)
                entry[i] = peTable(value * 4 + i);
            if (executor_)
                executor_->copyArea(entry);
            raise(CGL_INTR_COPY_DONE);
        }
        break;
    default:
        break;
    }
}

void SimGpu::unitRead(Stream stream, Unit unit, uint32_t reg)
{
    // The readback register takes the shadowed value, which is 0 for a register never written.
    readback_ = this->reg(unit, reg);
    record(stream, Kind::Read, unit, reg, readback_);
    raise(CGL_INTR_READBACK);
}

uint32_t SimGpu::iramBank() const
{
    // Only the low two bits select the bank.
    return reg(Unit::VPCtrl, LX_TE_IRAM_BANK) & 3u;
}

void SimGpu::iramWrite(Stream stream, uint32_t word, uint32_t value)
{
    record(stream, Kind::Write, Unit::VPIRam, word, value);
    // Writes past the end of the instruction RAM are logged but otherwise ignored.
    if (word < iram_.size())
        iram_[word] = value;
}

void SimGpu::peTableWrite(Stream stream, uint32_t value)
{
    record(stream, Kind::Write, Unit::PETable, peTablePosition_, value);
    // The position advances after each word, so consecutive writes fill consecutive table words.
    peTable_[peTablePosition_++] = value;
}

void SimGpu::spcSync()
{
    record(Stream::SFifo, Kind::Sync, Unit::SPC, 0, CGL_SPC_SYNC);
    if (executor_)
        executor_->sync(CGL_INTR_SPC_SYNC);
    raise(CGL_INTR_SPC_SYNC);
}

void SimGpu::spcRectangle(const uint32_t words[4])
{
    for (uint32_t i = 0; i < 4; ++i)
        record(Stream::SFifo, Kind::Rect, Unit::SPC, i, words[i]);
    if (executor_)
        executor_->spcRectangle(words);
}

void SimGpu::spcFill(const uint32_t words[4])
{
    for (uint32_t i = 0; i < 4; ++i)
        record(Stream::SFifo, Kind::Fill, Unit::SPC, i, words[i]);
    if (executor_)
        executor_->spcFill(words);
}

void SimGpu::vpStart(Stream stream)
{
    // The entry is read from the LX_VP_IADDR shadow, so that register must be written before the
    // start.
    const uint32_t entry = reg(Unit::VPCtrl, LX_VP_IADDR);
    record(stream, Kind::VpStart, Unit::VPCtrl, LX_VP_IADDR, entry);
    if (executor_)
        executor_->vpStart(entry);
}

void SimGpu::vpData(Stream stream, const std::vector<uint32_t>& words)
{
    // Each word is logged with its index in the register field.
    for (uint32_t i = 0; i < words.size(); ++i)
        record(stream, Kind::VpData, Unit::VPCtrl, i, words[i]);
    if (executor_)
        executor_->vpData(words);
}

void SimGpu::gpuRegister(Unit unit, uint32_t reg, uint32_t value)
{
    record(Stream::Gpu, Kind::Write, unit, reg, value);
    // Such writes are only logged and shadowed; they reach no executor and cause no side effects.
    shadow(unit)[reg] = value;
}

void SimGpu::protocolError(Stream stream, const std::string& what)
{
    // Protocol errors are collected with the stream's name as a prefix and do not stop the
    // simulation.
    errors_.push_back(std::string(streamName(stream)) + ": " + what);
}

void SimGpu::record(Stream stream, Kind kind, Unit unit, uint32_t reg, uint32_t value)
{
    // Every event is subject to the log limit.
    keep(log_, Event{stream, kind, unit, reg, value});
}

void SimGpu::raise(uint32_t bits)
{
    // Bits accumulate until LX_INTR_CLEAR removes them.
    intrStat_ |= bits;
    record(Stream::Gpu, Kind::Raise, Unit::None, 0, bits);
}

void SimGpu::noteRead(uint32_t offset, uint32_t value)
{
    // The same offset and value read kSpinLimit times in a row aborts the run. A different read
    // restarts the count at 1, while scripted reads bypass this function and reset nothing.
    if (offset == spinOffset_ && value == spinValue_) {
        if (++spinCount_ >= kSpinLimit) {
            char text[128];
            std::snprintf(text, sizeof text, "the wait on %s (offset %u) can never end: it keeps reading 0x%08x",
                          memRegName(offset), offset, value);
            fatal(text);
        }
        return;
    }
    spinOffset_ = offset;
    spinValue_ = value;
    spinCount_ = 1;
}

std::map<uint32_t, uint32_t>& SimGpu::shadow(Unit unit)
{
    // operator[] creates an empty map for a unit on its first write.
    return shadows_[unit];
}

void SimGpu::fatal(const std::string& message) const
{
    // stdout is flushed so that earlier output appears before the message and the abort.
    std::fflush(stdout);
    std::fprintf(stderr, "simulated GPU: %s\n", message.c_str());
    std::abort();
}

}  // namespace simgpu
