// Scienta Igor reader: Igor packed experiments and binary waves saved by
// SES become VAMAS files (ScientaIgorWave.cpp); analytic transmission
// functions are looked up by analyser setting in a text parameter file
// (ScientaIgor.cpp).
#pragma once

#include "platform/Reporter.h"
#include "vamas/VamasBlock.h"
#include "vamas/VamasExp.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CSlitQuestion;

class CScientaIgor {
public:
    // A wave conversion asks `slit` for the analyser slit of its first wave;
    // without one it applies no transmission function.
    explicit CScientaIgor(qx::IReporter& reporter, CSlitQuestion* slit = nullptr);
    CScientaIgor(const CScientaIgor&) = delete;
    CScientaIgor& operator=(const CScientaIgor&) = delete;
    virtual ~CScientaIgor();

private:
    double EvaluateTransmissionFunction(double kineticEnergy, double passEnergy) const;

public:
    // --- Igor waves (ScientaIgorWave.cpp) ---------------------
    // Convert a packed experiment (".pxt") or a binary wave (".ibw") into
    // the input path with ".vms" appended; `output` becomes that path when
    // a file was written. 1 on success, 0 on failure (nothing written).
    int ConvertPxt(const char* path, std::string& output);
    int ConvertIbw(const char* path, std::string& output);

    // Reads the wave held in `bytes` (the whole file) from the cursor on:
    // record headers first when `packed`. 1 for a wave header, 2 at the end
    // of the input inside a record or wave header, -1 for an unknown wave
    // version, a record that ends early or a header that does not fit it.
    int ReadWaveHeaders(bool packed);
    // Values, note and trailing sections of the current wave; 0 for counts
    // outside their bounds or a wave that does not fit its input.
    int ReadWaveData();
    // Appends the blocks of the current wave; 0 when the note is all zero
    // bytes or the slit's transmission function is missing.
    int ParseSesNote();

    // Input for the three steps above (the converters set it from the file).
    void SetInput(std::vector<unsigned char> bytes);
    // Why the last step that failed refused the input, with the byte
    // offset where that was found; empty when none failed.
    const std::string& GetError() const { return m_error; }

    static constexpr int kMaxBlocks = 40000;
    static constexpr std::int64_t kMaxPoints = 20000000;
    static constexpr std::int64_t kMaxNote = 199999;

    CVamasExp m_exp;
    std::vector<CVamasBlock> m_blocks;
    int m_block_count = 0;

    // Looks up the first section whose header line holds match1, "pe" with
    // the truncated pass energy (or "pe*") and match2, and reads its
    // function line. Without a path the file beside the help file is read.
    // The outcome is left in m_transmission_found and the parameters.
    void ReadTransmissionParameters(std::string analyser, std::string match1, double passEnergy, std::string match2,
                                    std::optional<std::string> path = std::nullopt);

    // Transmission of the set last read at a kinetic energy; 1.0 without one.
    double EvaluateTransmission(double kineticEnergy, double passEnergy) const;

    // 1 when the default parameter file has a header for the lens mode and
    // the pass energy; changes nothing.
    int HasTransmissionFunction(std::string analyser, std::string lensMode, double passEnergy) const;

    int m_transmission_found = 0;
    int m_function_type = -1;
    double m_trans_coef[5] = {};
    double m_response_a[5] = {};
    double m_response_b[4] = {};

private:
    // A 16-bit signed or 32-bit unsigned field in the wave's byte order
    // at the cursor, which moves past it; -1 when the input ends.
    std::int64_t TakeInt(std::size_t size);
    // A 64-bit float in the wave's byte order at byte `at` of the input.
    double DoubleAt(std::size_t at) const;
    // Records why the input is refused; returns `result`.
    int Refuse(int result, std::string why);
    std::string TooManyBlocks() const;
    void ResetConversion();
    int WriteResult(const char* path, std::string& output);
    int Convert(const char* path, std::string& output, bool packed);

    std::vector<unsigned char> m_input;
    std::size_t m_pos = 0;
    std::size_t m_record_end = 0;  // end of the current packed record; 0 outside one
    bool m_big_endian = false;
    int m_version = 0;
    std::int64_t m_points = 0;
    int m_data_type = 0;
    std::int64_t m_dims[3] = {};
    // The wave's own scaling of its first dimension: point i lies at
    // m_x_start + i * m_x_delta (Igor's default is 0 and 1).
    double m_x_start = 0.0;
    double m_x_delta = 1.0;
    std::int64_t m_note_size = 0;
    std::int64_t m_formula_size = 0;
    std::int64_t m_extra_size = 0;
    std::vector<char> m_note;
    std::size_t m_data_pos = 0;  // the current wave's values in m_input
    std::size_t m_wave_pos = 0;  // where the current wave's binary header starts
    std::size_t m_note_pos = 0;  // where its note starts
    std::string m_error;
    bool m_first_wave = true;
    bool m_apply_transmission = false;
    std::string m_input_name;  // the file converted, for messages
    bool m_told_defaults = false;  // a note's missing or unread settings told
    bool m_told_axis = false;      // a doubt about a wave's energy axis told
    qx::IReporter& m_reporter;     // tells and asks the person
    CSlitQuestion* m_slit;         // asks for the first wave's slit; may be null
};
