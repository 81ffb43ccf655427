// The iterative SVD engine: closed-form rotations of groups of two to five
// vectors onto the eigenvectors of their Gram matrix, the pivot sweeps and
// numbered schedules built from them, and decompositions of a vector set into
// left vectors, singular values and right vectors. Built on the stack for one
// job; one thread at a time.
#pragma once

#include "svd/BidiagonalSVD.h"
#include "svd/WorkArray.h"

#include <cstddef>
#include <span>
#include <vector>

class CBallOptimisation {
public:
    // A vector set: pointers to caller-owned arrays of one common length.
    using ConstVectorSet = std::span<const double* const>;
    using VectorSet = std::span<double* const>;

    CBallOptimisation();
    CBallOptimisation(const CBallOptimisation&) = delete;
    CBallOptimisation& operator=(const CBallOptimisation&) = delete;
    virtual ~CBallOptimisation();

    // ---- Decomposition (the road of the SVD wrapper) ----------------------
    // n vectors of m values, only read. Afterwards row i of U (m values) and
    // of V (n values) belong to the singular value w[i] >= 0 (unsorted), and
    // x_j = sum_i w[i] V_i[j] U_i. False for bad sizes, a null vector, results
    // already held or memory that cannot be had.
    bool Decompose(ConstVectorSet vectors, int m, int symmetric);
    // Hands U, V, w and the sizes (length m, count n) over and empties the
    // engine; false, with nothing written, when there is nothing to hand
    // over or there are more vectors than points.
    bool DetachResults(std::vector<double>& U, std::vector<double>& V, std::vector<double>& w, int& m, int& n);
    // Empties the engine but keeps its arrays, so that an engine kept for
    // many decompositions of one size allocates only for the first.
    void ClearResults();
    bool DecomposeSquareSymmetric(ConstVectorSet vectors, int n);
    bool DecomposeSquare(ConstVectorSet vectors, int n);
    // C_i[j] = sum over k with sA[k] > 1e-300 of (A_k[j] / sA[k]) (B_i[k] / sB[i]).
    bool MultiplyScaledRows(ConstVectorSet A, ConstVectorSet B, const std::vector<double>& sA,
                            const std::vector<double>& sB, VectorSet C, int n);
    void CheckDecomposition(ConstVectorSet vectors, int n);
    bool SelfTest();

    // ---- Group steps: rotate the vectors in place onto the eigenvectors of
    // their Gram matrix, the largest eigenvalue first; 0 when refused. -----
    double RotatePair(double* x, double* y, int n);
    double RotateTriple(double* x1, double* x2, double* x3, int n);
    double RotateQuadruple(double* x0, double* x1, double* x2, double* x3, int n, int replay);
    double RotateQuintuple(double* a0, double* a1, double* a2, double* a3, double* a4, int length);
    double RotateTripleByGramRows(double* x1, double* x2, double* x3, int n);
    double RotateTriplePairFirst(double* x1, double* x2, double* x3, int n);
    double RotateQuadrupleByGramRows(double* x0, double* x1, double* x2, double* x3, int n);
    double RotatePairTraceScaled(double* x, double* y, int n);

    // Null vector of a singular symmetric 3 x 3 / 4 x 4 matrix given by its
    // diagonal and upper off-diagonal entries.
    static bool SolveNullVector3(double d1, double d2, double d3, double d12, double d13, double d23,
                                 double* x, double* y, double* z);
    static bool SolveNullVector4(double d1, double d2, double d3, double d4, double d12, double d13, double d14,
                                 double d23, double d24, double d34, double* x1, double* x2, double* x3,
                                 double* x4);
    static double Determinant3(double a, double b, double c, double d, double e, double f, double g, double h,
                               double k);
    static double Hypot(double a, double b);
    // A unit vector perpendicular to e (any unit vector when e is zero).
    static void PerpendicularUnit3(const double e[3], double out[3]);

    // ---- Schedules ---------------------------------------------------------
    // Runs schedule `type` (1..21, anything else the default 3) on the first
    // `count` vectors; returns the Gram-matrix seconds for types 11 and 12.
    int Run(VectorSet vectors, VectorSet second, int count, int length, int pivot_limit, int* sweeps, int option,
            int type);

    void SweepQuintuples(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps, int option,
                         double tolerance);
    void SweepQuadruplesChained(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps,
                                int option, double tolerance);
    void SweepQuadruples(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps, int option,
                         double tolerance);
    void SweepTriples(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps, int option,
                      double tolerance);
    void SweepPairs(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps, int option,
                    double tolerance);
    void SweepPairsAscending(VectorSet vectors, int count, int length, int pivot_limit, int* sweeps, int option);

    void IterateSubspaceFromPairs(VectorSet vectors, int count, int length, int leading, int* iterations);
    void IterateSubspaceFromGroupSums(VectorSet vectors, int count, int length, int leading, int iterations);
    void IterateSubspaceFromQuadSweeps(VectorSet vectors, int count, int length, int leading, int iterations);
    void ProjectBinnedSums(VectorSet vectors, int count, int length, int leading);
    int DecomposeByGramMatrix(VectorSet vectors, int length, int factors, int smoothing, int* sweeps);

    // ---- Workspace operations ----------------------------------------------
    bool PrepareWorkspace(ConstVectorSet vectors, int m);
    bool PrepareGramWorkspace(ConstVectorSet vectors, int m);
    bool PrepareTwoSidedWorkspace(ConstVectorSet vectors, int m);
    bool WriteBackScaledVectors(VectorSet vectors, int m);

    void SweepPairsToTolerance(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepPairsBothSides(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepTriplesBothSides(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepQuadsBothSides(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepSymmetricTriples(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepCentredSymmetricTriples(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepTriplesToStationary(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepGramPairs(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepGramDeflation(ConstVectorSet vectors, int m, int pivot_limit);
    void SweepGramTriples(ConstVectorSet vectors, int m, int pivot_limit, double tolerance);
    void SweepTwoSidedTriples(ConstVectorSet vectors, int m, int pivot_limit);

    void DecomposeSquareNonZeroFirst(ConstVectorSet vectors, int m);
    void DecomposeSquareTwoSided(ConstVectorSet vectors, int m);
    bool DecomposeByTriplesBothSides(ConstVectorSet vectors, int m, int pivot_limit);
    int DecomposeByGramMatrixEx(VectorSet vectors, int length, int factors, int mode, int* sweeps);
    int DecomposeByGramPowers(VectorSet vectors, int length, int squarings);

    // ---- Read access to the decomposition workspace -----------------------
    bool HoldsResults() const { return m_unfinished || !m_U.empty() || !m_V.empty() || !m_w.empty(); }
    const std::vector<double>& GetU() const { return m_U; }
    const std::vector<double>& GetV() const { return m_V; }
    const std::vector<double>& GetW() const { return m_w; }
    int GetVectorCount() const { return m_n; }
    int GetVectorLength() const { return m_m; }
    int GetRowCount() const { return m_k; }
    int GetRowLength() const { return m_L; }

    // ---- State of the group steps; callers clear a warm-start flag before
    // a run of steps that may read it. ---------------------------------------
    double m_eigenvalues[3];      // last pair step: [0], [1]; last triple: all, largest first
    int m_triple_warm;            // 1: m_triple_gram describes the next triple's first two vectors
    double m_triple_gram[3];      // |x1|^2, |x2|^2, x1.x2 after the last triple step
    double m_gram3[9];            // work matrix of RotateTripleByGramRows
    int m_quad_warm;              // 1: leading 3 x 3 of m_gram4 describes the next quadruple
    double m_gram4[16];           // Gram matrix of the last four-vector step
    int m_quint_warm;             // as above for the five-vector step
    double m_gram5[25];           // Gram and rotation work matrix of the five-vector step
    double m_quad_scale;          // scale of the four-vector step in progress
    double m_quad_rotation[16];   // rotation of the last completed four-vector step, read by replays

private:
    struct SweepRule;

    bool AllocateWorkspace(std::size_t u_count, std::size_t v_count, std::size_t w_count);
    void ReleaseWorkspace();
    // A work allocation failed after the result arrays were had: they stay
    // held, refusing hand-over and a new decomposition, until the engine is
    // emptied or destroyed. Returns false.
    bool KeepUnfinished();
    // Two triple passes over p rows of length q held in `rows`; scaled
    // couplings below `diagonal_limit` count as zero meanwhile.
    void SweepGroups(double* rows, int p, int q, double diagonal_limit = kDiagonalLimit);
    // The rectangular iteration on the rows in U (n rows of `length`) for the
    // input vectors x; leaves the rotated rows and the singular values.
    bool IterateRectangular(const double* const* x, int n, int length);
    bool DecomposeTall(ConstVectorSet vectors, int m);
    // A set with zero vectors on a dense road: the others decomposed, a zero
    // row of U, V and w added for each zero vector.
    bool DecomposeWithoutZeroVectors(ConstVectorSet vectors, int m);
    // A tall set of at least kDenseMinimum vectors: Householder QR, the
    // triangular factor decomposed densely, U formed from the reflectors.
    bool DecomposeTallDense(ConstVectorSet vectors, int m);
    // n vectors of m >= n values through bidiagonalisation into the result
    // arrays (rows in descending order of singular value); U elsewhere when given.
    bool DecomposeDense(const double* const* vectors, int n, int m, double* U = nullptr);
    // The 2 to 5 vectors at x rotated as one group, from a cold start.
    void RotateAsOneGroup(double* const* x, int count, int length);
    void FinishRowsByW();
    // Square decompositions: the checks, work arrays and U set to the input
    // rows; the row norms of U and V; row i's singular value (stored, and the
    // row turned to make it positive).
    bool PrepareSquareRows(ConstVectorSet vectors, int n);
    void SquareRowNorms(int n);
    double SquareRowValue(ConstVectorSet vectors, int i, int n);
    // Stores wi as singular value i, a tiny one as 0; a negative one is made
    // positive by turning `row` (of `length`). Returns the stored value.
    double StoreSingularValue(int i, double wi, double* row, int length);
    // False when its work memory cannot be had.
    bool ReorthogonaliseSmallRows();
    bool IsTransposed() const { return m_k != m_n; }

    // Subspace schedules.
    // A set of 1 to 4 vectors rotated whole; FALSE for a larger one.
    bool SubspaceSmallSet(VectorSet vectors, int count, int length);
    // The leading vectors a schedule works on; 0 when the set is refused or
    // was small enough to rotate whole.
    int SubspaceRank(VectorSet vectors, int count, int length, int leading);
    // The subspace u written back to the leading r vectors, the work memory
    // freed and those vectors orthogonalised.
    void FinishSubspace(VectorSet vectors, int length, int r, const double* u, std::vector<double>& buffer);
    void OrthogonaliseDefault(VectorSet vectors, int count, int length);
    void IterateSubspace(VectorSet vectors, int count, int length, int r, double* c, double* u, int iterations);
    static void WriteBackSubspace(VectorSet vectors, int length, int r, const double* u);
    static void GramMatrixInto(ConstVectorSet rows, int length, bool smoothed, double* G);
    void RotateGramRows(int d, int limit, int* sweeps);
    int GramSchedule(VectorSet vectors, int length, int factors, int mode, int* sweeps, bool extended);

    // Normalised rows of an iterated Gram work matrix as rotation rows, or the
    // eigenvectors of `gram` where those rows are not orthonormal.
    void FinishGramRows(double* e, const double* gram, int g) const;

    // Workspace sweeps.
    bool WorkspaceReady(bool square) const;
    double GroupStepOnRows(double* base, int len, int group, int p, int t);
    double OneSweep(double* base, int len, int rows, int group, int p);
    void DirectStep(double* base, int len, int count);
    void ClosingStep(double* base, int len, int rows, int group);
    double SweepPivot(double* base, int len, int rows, int group, int p, const SweepRule& rule, double* copy,
                      double compare);
    void SweepBothSides(int group, int pivot_limit);
    bool FinishF1(ConstVectorSet vectors);
    void FinishF2();
    bool FinishF3(ConstVectorSet vectors);
    bool PrepareShape(ConstVectorSet vectors, int m, bool two_sided);

    // Scaled off-diagonal Gram entries below this count as zero in the
    // three-vector step.
    static constexpr double kDiagonalLimit = 1e-7;
    double m_diagonal_limit = kDiagonalLimit;

    std::vector<double> m_U;
    std::vector<double> m_V;
    std::vector<double> m_w;
    // Work arrays of the decompositions, kept between them: row norms of U
    // and V, products (P, g or the tall set's coefficients), the tall set's
    // triangular factor with its row block and column pointers.
    std::vector<double> m_work_u_norms;
    std::vector<double> m_work_v_norms;
    std::vector<double> m_work_products;
    std::vector<double> m_work_factor;
    std::vector<double> m_work_factor_rows;
    std::vector<const double*> m_work_columns;
    std::vector<int> m_work_order;  // rows by descending singular value
    CWorkArray<double> m_work_qr;   // the reflectors of a tall set's QR
    CWorkArray<double> m_work_reflector_factors;  // and their blocks' T factors
    std::vector<double> m_work_tau;
    std::vector<double> m_work_blocks;
    CBidiagonalSVD m_bidiagonal;    // dense road of larger square-ish sets
    int m_n;
    int m_m;
    int m_k;
    int m_L;
    bool m_unfinished = false;  // a failed decomposition's arrays, held but not handed over
};
