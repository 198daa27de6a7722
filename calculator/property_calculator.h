// CPropertyCalculator: the one calculation engine behind every correlation.
//
// A correlation hands it the host's stream packet (setPacket), calls one property method
// per phase and gives the packet back (releasePacket). Every property method first
// refreshes the calculation data from the packet; with the data lock set the data already
// loaded is reused. Property methods take the phase first (0 VAP, 1 LIQ1, 2 LIQ2, 3 SOLID,
// 4 FEED) and return kEmptyValue (-32767) when they have no value.
//
// There is one instance per module and no locking: calculations never overlap because
// the host calls correlation objects from one apartment thread, one at a time.
#pragma once

#include <string>

#include "calculator/export.h"
#include "calculator/stream_packet.h"

/// Phase indices of the engine.
enum Phase : int { kPhaseVap = 0, kPhaseLiq1 = 1, kPhaseLiq2 = 2, kPhaseSolid = 3, kPhaseFeed = 4 };

/// Component index meaning "no water component".
inline constexpr int kNoWaterComponent = -32767;

class ORTAVANE_ENGINE_API CPropertyCalculator {
 public:
  CPropertyCalculator();
  virtual ~CPropertyCalculator();
  // The engine is never copied; its buffers belong to one instance.
  CPropertyCalculator(const CPropertyCalculator&) = delete;
  CPropertyCalculator& operator=(const CPropertyCalculator&) = delete;

  /// @name Core
  /// @{
  /// The module-wide instance.
  static CPropertyCalculator* getPropertyCalculator();
  /// Takes a reference on `packet`, then drops the one held; the calculation data stays.
  void setPacket(IStandardStreamPacket* packet);
  /// Drops the packet reference; the calculation data stays until the next refresh.
  void releasePacket();
  int getDataLock() const;
  void setDataLock(int lock);
  /// "VAP", "LIQ1", "LIQ2", "SOLID", "FEED"; "" for any other index.
  static const char* GetPhaseName(int phase);
  /// 1 for FEED and for a phase flagged present; 0 otherwise or when the refresh fails.
  int PhaseExists(int phase);
  /// @}

  /// @name Composition blending by tag (fractions 0..1)
  /// @{
  /// Sum of mass fraction x value over components with a value for `tag`; empty when the
  /// mass fraction carrying a value is below `minDefinedFraction` or phase is not FEED.
  double MassBlend(int phase, const std::string& tag, double minDefinedFraction);
  /// The same on volume fractions.
  double VolumeBlend(int phase, const std::string& tag, double minDefinedFraction);
  /// @}

  /// @name Gravity, density and molecular weight
  /// @{
  /// Mole-fraction-weighted molecular weight of the phase, kg/kmol.
  double MolecularWeight(int phase);
  /// Specific gravity of the whole stream (standard liquid density / 998.9993 kg/m3);
  /// basis 0 wet, 1 dry (water component left out). FEED only.
  double SG(int phase, int basis);
  /// API gravity, 141.5 / SG - 131.5. FEED only.
  double API(int phase, int basis);
  /// Molar density of the phase as the host reports it, kmol/m3.
  double Density(int phase);
  /// Mass density of the phase, kg/m3: Density x MolecularWeight.
  double MassDensity(int phase);
  /// @}

  /// Water density at 15.6 degC (60 degF) that SG is relative to, kg/m3.
  static constexpr double kWaterDensity_kg_m3 = 998.9993;

 protected:
  /// The calculation data as loaded by the last refresh (tests and derived engines).
  const _STREAM_STATE_INFO_& calculationData() const { return CalculationData; }
  const double* molecularWeights() const { return MolecularWeights; }
  double streamMolarFlow() const { return StreamMolarFlow; }

  /// Refresh: 1 when the calculation data is usable, 0 otherwise.
  int updateCalculationData();
  /// Releases the calculation data and zeroes the record.
  void freeData();
  /// Asks the packet for the array of `tag`. copy 0: the calculator's buffer, valid until
  /// the next fetch. copy non-zero: a task-allocated copy the caller frees. Null when the
  /// packet has no such array or serves fewer than NumComponents values (a short array
  /// would otherwise be read past its end).
  double* getComponentPropertyByTag(const std::string& tag, int copy);
  /// Index of the water component (identifier 19 or CAS 7732185; last match wins), or
  /// kNoWaterComponent.
  int WaterComponent();
  /// True when the phase slot has no composition (missing array or first entry empty).
  bool phaseHasNoComposition(int phase) const;

 private:
  struct PhaseFlashMsgs {
    char* first = nullptr;
    char* second = nullptr;
  };

  double blendByTag(int phase, const std::string& tag, double minDefinedFraction,
                    const char* fractionTag);

  static CPropertyCalculator* pThis;

  IStandardStreamPacket* m_packet = nullptr;
  _STREAM_STATE_INFO_ CalculationData{};
  int DataLock = 0;
  double* MolecularWeights = nullptr;
  double* PropertyBuffer = nullptr;
  int PropertyBufferCount = 0;
  double StreamMolarFlow = kEmptyValue;
  PhaseFlashMsgs* PhaseFlashMessages = nullptr;
};
