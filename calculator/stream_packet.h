// The host's stream packet as the calculator reads it: the stream state record and the
// packet and flash interfaces. The host owns these layouts; they are declared here, where
// the calculator consumes them, and the host side implements them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/com.h"
#include "platform/guid.h"

/// Number of phase slots: VAP, LIQ1, LIQ2, SOLID, FEED.
inline constexpr int kPhaseSlotCount = 5;

/// The empty value: marks a missing value in packet data, arrays, options and results.
inline constexpr double kEmptyValue = -32767.0;
inline constexpr int kEmptyInt = -32767;

#pragma pack(push, 4)
/// Stream state record exchanged with the host: 308 bytes, 4-byte packing.
struct _STREAM_STATE_INFO_ {
  double Temperature;               ///< degC
  double Pressure;                  ///< kPa; -32767 in a flash request asks the flash to find it
  std::int32_t NumComponents;       ///< n
  double* Composition[kPhaseSlotCount];  ///< per phase slot, n mole fractions (task-allocated)
  double SlotData1[kPhaseSlotCount];
  double SlotData2[kPhaseSlotCount];
  double SlotData3[kPhaseSlotCount];
  double SlotData4[kPhaseSlotCount];     ///< per phase slot; positive when the phase has a density
  double PhaseFraction[4];               ///< VAP, LIQ1, LIQ2, SOLID
  std::int32_t PhasePresent[4];          ///< 1 when VAP, LIQ1, LIQ2, SOLID is present
  double KinViscosity[kPhaseSlotCount];  ///< cSt, as filled by a flash at a temperature
};
#pragma pack(pop)

static_assert(sizeof(void*) == 8, "the stream state record is laid out for 64-bit hosts");
static_assert(offsetof(_STREAM_STATE_INFO_, Temperature) == 0);
static_assert(offsetof(_STREAM_STATE_INFO_, Pressure) == 8);
static_assert(offsetof(_STREAM_STATE_INFO_, NumComponents) == 16);
static_assert(offsetof(_STREAM_STATE_INFO_, Composition) == 20);
static_assert(offsetof(_STREAM_STATE_INFO_, SlotData1) == 60);
static_assert(offsetof(_STREAM_STATE_INFO_, SlotData2) == 100);
static_assert(offsetof(_STREAM_STATE_INFO_, SlotData3) == 140);
static_assert(offsetof(_STREAM_STATE_INFO_, SlotData4) == 180);
static_assert(offsetof(_STREAM_STATE_INFO_, PhaseFraction) == 220);
static_assert(offsetof(_STREAM_STATE_INFO_, PhasePresent) == 252);
static_assert(offsetof(_STREAM_STATE_INFO_, KinViscosity) == 268);
static_assert(sizeof(_STREAM_STATE_INFO_) == 308);

inline constexpr IID IID_IStandardStreamPacket =
    platform::parseGuid("{E660D4F5-08ED-4299-8DFA-852F08A85C31}");
inline constexpr IID IID_IStreamFlash =
    platform::parseGuid("{D525EAC1-7A25-11D6-8051-0090271C82FF}");

/// Per-stream data served by the host. Slot numbers are function-table positions.
struct IStandardStreamPacket : IUnknown {
  /// 3: a task-allocated array of `*count` values for `tag`. `*values` on entry is the
  /// caller's buffer (or null), which the packet may free or reallocate.
  virtual HRESULT STDMETHODCALLTYPE GetPropertyByTag(const char* tag, int* count,
                                                     double** values) = 0;
  /// 4: fills the whole record; the composition arrays become the caller's.
  virtual HRESULT STDMETHODCALLTYPE GetStreamState(_STREAM_STATE_INFO_* state) = 0;
  /// 5: number of components of the stream.
  virtual HRESULT STDMETHODCALLTYPE GetComponentCount(int* count) = 0;
  /// 6: packet status flag (0 = current).
  virtual HRESULT STDMETHODCALLTYPE GetStatus(short* status) = 0;
};

/// The host's flash service and message channel, asked of the packet.
struct IStreamFlash : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetFlashCount(int* count) = 0;         // 3
  virtual HRESULT STDMETHODCALLTYPE GetLastFlashStatus(int* status) = 0;   // 4
  virtual HRESULT STDMETHODCALLTYPE GetMessageCount(int* count) = 0;       // 5
  virtual HRESULT STDMETHODCALLTYPE ClearMessages() = 0;                   // 6
  /// 7: flash at the record's temperature and pressure (pressure -32767: find it).
  virtual HRESULT STDMETHODCALLTYPE FlashAtTemperature(_STREAM_STATE_INFO_* state) = 0;
  /// 8: flash at the record's pressure and vapour fraction.
  virtual HRESULT STDMETHODCALLTYPE Flash(_STREAM_STATE_INFO_* state) = 0;
  /// 9: hands a warning text to the host.
  virtual HRESULT STDMETHODCALLTYPE ReportMessage(char* text) = 0;
};
