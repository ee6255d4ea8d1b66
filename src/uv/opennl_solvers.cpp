// opennl_solvers.cpp: the solver dispatch, the conjugate-gradient, BiCGSTAB
// and restarted GMRES iterations, the Jacobi and SSOR preconditioners, and
// the BLAS wrappers they use.
//
// Based on:
// - Y. Saad, "Iterative Methods for Sparse Linear Systems", 2nd ed., SIAM,
//   2003 (CG, GMRES, the Jacobi and SSOR preconditioners);
// - H. A. van der Vorst, "Bi-CGSTAB: A Fast and Smoothly Converging Variant
//   of Bi-CG", SIAM J. Sci. Stat. Comput. 13(2), 1992.
#include "uv/opennl_private.h"

#include <cblas-netlib.h>

#include <cmath>
#include <vector>

// ---- vector arithmetic

double ddot(int n, const double *x, const double *y)
{
    // Each wrapper passes a stride of 1, so x and y are contiguous arrays of n doubles.
    return cblas_ddot(n, x, 1, y, 1);
}

void daxpy(int n, double a, const double *x, double *y)
{
    cblas_daxpy(n, a, x, 1, y, 1);
}

void dscal(int n, double a, double *x)
{
    cblas_dscal(n, a, x, 1);
}

void dcopy(int n, const double *x, double *y)
{
    cblas_dcopy(n, x, 1, y, 1);
}

double dnrm2(int n, const double *x)
{
    return cblas_dnrm2(n, x, 1);
}

void dgemv(MatrixTranspose trans, int m, int n, double alpha, const double *A, int lda,
           const double *x, double beta, double *y)
{
    // A is column-major with leading dimension lda. With MatrixTranspose::yes this computes y :=
    // alpha Aᵀx + beta y, which GMRES uses for its Gram–Schmidt projections.
    cblas_dgemv(CblasColMajor, trans == MatrixTranspose::yes ? CblasTrans : CblasNoTrans, m, n,
                alpha, A, lda, x, 1, beta, y, 1);
}

void dtpsv(MatrixTriangle uplo, MatrixTranspose trans, MatrixUnitDiagonal diag, int n,
           const double *AP, double *x)
{
    // Solves the packed triangular system in place, so on return x holds the solution and the
    // right-hand side it held is gone.
    cblas_dtpsv(CblasColMajor, uplo == MatrixTriangle::upper ? CblasUpper : CblasLower,
                trans == MatrixTranspose::yes ? CblasTrans : CblasNoTrans,
                diag == MatrixUnitDiagonal::yes ? CblasUnit : CblasNonUnit, n, AP, x, 1);
}

namespace
{

int free_count()
{
    // n counts the free variables only, which is the length of x, b and every work vector below.
    return static_cast<int>(nlCurrentContext->n);
}

void mult_A(const double *x, double *y)
{
    // Goes through the context's callback, so the solvers never read the matrix storage
    // themselves.
    nlCurrentContext->matrix_vector_prod(x, y);
}

void mult_M_inverse(const double *x, double *y)
{
    // The solvers here call it only on their preconditioned paths, and nlDefaultSolver chooses
    // those paths only after it has set this callback.
    nlCurrentContext->precond_vector_prod(x, y);
}

// r := A x − b
void residual(const double *x, double *r)
{
    mult_A(x, r);
    // The sign is A x − b, the negative of the usual b − A x, and each solver below sets its step
    // signs to match.
    daxpy(free_count(), -1.0, nlCurrentContext->b, r);
}

// err := ε² (b·b): the iterations stop once |r|² falls to it.
double squared_tolerance(int n)
{
    const NLContextStruct *c = nlCurrentContext;
    // Squared, so the loops can compare it with r·r without a square root. For example, threshold
    // 1e-6 and b·b = 4 give err = 4e-12, so the loop stops once |r| ≤ 2e-6. With b = 0, err is 0,
    // and only an exact zero residual stops the loop before kmax.
    return c->threshold * c->threshold * ddot(n, c->b, c->b);
}

// A zero diagonal entry (a free variable no equation names) would make the
// preconditioners divide by zero; there they act as the identity.
bool has_diagonal(double d)
{
    return d != 0.0;
}

const NLSparseMatrix &current_matrix()
{
    return nlCurrentContext->M;
}

} // namespace

// ---- conjugate gradients

uint32_t nlSolve_CG(void)
{
    NLContextStruct *c = nlCurrentContext;
    int n = free_count();
    uint32_t kmax = c->max_iterations;
    double *x = c->x;
    // g is the negated residual b − A x, r is the search direction and p is the product A r.
    std::vector<double> g(n), r(n), p(n);
    double err = squared_tolerance(n);

    // Negating A x − b gives g = b − A x, and the first search direction is that residual.
    residual(x, g.data());
    dscal(n, -1.0, g.data());
    dcopy(n, g.data(), r.data());
    uint32_t its = 0;
    // With kmax = 0 no step runs. The test uses the squared norm so that it matches err.
    while (ddot(n, g.data(), g.data()) > err && its != kmax) {
        mult_A(r.data(), p.data());
        // rho = |A r|², sig = r·A r and tau = g·r. Then t = tau/sig is the exact line-search step
        // along r.
        double rho = ddot(n, p.data(), p.data());
        double sig = ddot(n, r.data(), p.data());
        double tau = ddot(n, g.data(), r.data());
        double t = tau / sig;
        daxpy(n, t, r.data(), x);
        daxpy(n, -t, p.data(), g.data());
        // |g_new|² = tau − 2t(g·Ar) + t²rho. In exact arithmetic on a symmetric A, g·Ar = sig and
        // g·r = |g|², so this ratio is |g_new|²/|g_old|², the usual direction-update ratio, found
        // without another dot product.
        double gam = (t * t * rho - tau) / tau;
        dscal(n, gam, r.data());
        // r := gam r + g, which in exact arithmetic is A-conjugate to the earlier directions.
        daxpy(n, 1.0, g.data(), r.data());
        ++its;
    }
    return its;
}

uint32_t nlSolve_CG_precond(void)
{
    NLContextStruct *c = nlCurrentContext;
    int n = free_count();
    uint32_t kmax = c->max_iterations;
    double *x = c->x;
    // Here r keeps the A x − b sign and d is the direction. h serves first as A d and then as M⁻¹
    // r.
    std::vector<double> r(n), d(n), h(n);
    double err = squared_tolerance(n);

    residual(x, r.data());
    mult_M_inverse(r.data(), d.data());
    dcopy(n, d.data(), h.data());
    // rho = r·M⁻¹r. The stop test still uses the plain r·r.
    double rho = ddot(n, r.data(), h.data());
    uint32_t its = 0;
    while (ddot(n, r.data(), r.data()) > err && its != kmax) {
        mult_A(d.data(), h.data());
        // d points along +M⁻¹(A x − b), so alpha comes out negative, and the updates of x and r
        // are additions.
        double alpha = -rho / ddot(n, d.data(), h.data());
        daxpy(n, alpha, d.data(), x);
        // Keeps r equal to A x − b for the new x without another product with A.
        daxpy(n, alpha, h.data(), r.data());
        mult_M_inverse(r.data(), h.data());
        // beta is the new rho divided by the old rho. rho is then replaced for the next step.
        double beta = ddot(n, r.data(), h.data()) / rho;
        rho = ddot(n, r.data(), h.data());
        dscal(n, beta, d.data());
        daxpy(n, 1.0, h.data(), d.data());
        ++its;
    }
    return its;
}

// ---- BiCGSTAB

namespace
{

// ω := (h·t)/(t·t), 0 when either product vanishes.
double stabilising_step(int n, const double *h, const double *t)
{
    double st = ddot(n, h, t);
    double tt = ddot(n, t, t);
    // Products smaller than 1e-40 count as zero, so omega is never formed from a near-zero t·t.
    if (std::fabs(st) < 1e-40 || std::fabs(tt) < 1e-40)
        return 0.0;
    return st / tt;
}

// Both BiCGSTAB variants: without a preconditioner M⁻¹ is the identity and
// the scratch products are the plain ones. A start that already meets the
// tolerance (an exact guess, or b = 0 from x = 0) returns 0 iterations: its
// shadow residual is zero. At ω = 0 the α half-step is the last one, as the
// next direction would divide by ω.
uint32_t bicgstab(bool preconditioned)
{
    NLContextStruct *c = nlCurrentContext;
    int n = free_count();
    uint32_t kmax = c->max_iterations;
    double *x = c->x;
    // r is the residual A x − b, rT the fixed shadow residual, d the direction, h the
    // preconditioned residual, Sd = M⁻¹A d, t = M⁻¹A h, and a the latest product with A.
    std::vector<double> r(n), rT(n), d(n), h(n), Sd(n), t(n), a(n);
    double err = squared_tolerance(n);
    // Without a preconditioner this makes a copy, so both variants share one body.
    auto precondition = [&](const double *in, double *out) {
        if (preconditioned)
            mult_M_inverse(in, out);
        else
            dcopy(n, in, out);
    };

    residual(x, r.data());
    if (ddot(n, r.data(), r.data()) <= err)
        return 0;
    precondition(r.data(), d.data());
    dcopy(n, d.data(), h.data());
    dcopy(n, h.data(), rT.data());
    nl_assert_text(ddot(n, rT.data(), rT.data()) > 1e-40, "ddot(N,rT,1,rT,1)>1e-40");
    // rT stays fixed for the whole solve, and rho pairs it with the current preconditioned
    // residual.
    double rho = ddot(n, rT.data(), h.data());
    uint32_t its = 0;
    while (ddot(n, r.data(), r.data()) > err && its < kmax) {
        mult_A(d.data(), a.data());
        precondition(a.data(), Sd.data());
        double rTSd = ddot(n, rT.data(), Sd.data());
        nl_assert_text(std::fabs(rTSd) > 1e-40,
                       preconditioned ? "fabs(rTSd)>1e-40" : "fabs(rTAd)>1e-40");
        // alpha = rho/(rT·M⁻¹A d). The assertion just above guards this division.
        double alpha = rho / rTSd;
        daxpy(n, -alpha, a.data(), r.data());
        daxpy(n, -alpha, Sd.data(), h.data());
        mult_A(h.data(), a.data());
        precondition(a.data(), t.data());
        double omega = stabilising_step(n, h.data(), t.data());
        // x moves against d because r is A x − b: A(x − alpha d) − b = r − alpha A d, which is the
        // update already applied to r.
        daxpy(n, -alpha, d.data(), x);
        // The step is counted even when the loop ends after this half-step.
        ++its;
        if (omega == 0.0)
            break;
        // In the second half-step r loses omega A h and x loses omega h, which keeps r = A x − b.
        // Then h loses omega M⁻¹A h.
        daxpy(n, -omega, a.data(), r.data());
        daxpy(n, -omega, h.data(), x);
        daxpy(n, -omega, t.data(), h.data());
        // beta = (alpha/omega)(rho_new/rho_old). It is split around the update of rho so that the
        // old value is used first.
        double beta = (alpha / omega) / rho;
        rho = ddot(n, rT.data(), h.data());
        beta *= rho;
        dscal(n, beta, d.data());
        daxpy(n, 1.0, h.data(), d.data());
        // This completes d := h + beta(d − omega Sd), the new direction.
        daxpy(n, -beta * omega, Sd.data(), d.data());
    }
    return its;
}

} // namespace

uint32_t nlSolve_BICGSTAB(void)
{
    return bicgstab(false);
}

uint32_t nlSolve_BICGSTAB_precond(void)
{
    return bicgstab(true);
}

// ---- restarted GMRES

uint32_t nlSolve_GMRES(void)
{
    NLContextStruct *c = nlCurrentContext;
    int n = free_count();
    int m = static_cast<int>(c->inner_iterations);
    uint32_t kmax = c->max_iterations;
    double *x = c->x;
    // Here tol is compared with plain norms, not squares: threshold 1e-6 and |b| = 2 give tol =
    // 2e-6.
    double tol = c->threshold * dnrm2(n, c->b);

    std::vector<double> V(static_cast<size_t>(m + 1) * n);     // the Krylov basis, by columns
    // Only the triangle is kept because each new subdiagonal entry eta is rotated away at once.
    // Column i starts at i(i+1)/2 and holds i+1 entries, so m columns need m(m+1)/2.
    std::vector<double> H(static_cast<size_t>(m + 1) * m / 2); // packed upper triangle
    std::vector<double> y(m + 1), cs(m), sn(m), r(n);
    auto v = [&](int i) { return V.data() + static_cast<size_t>(i) * n; };

    uint32_t its = 0;
    // Each outer cycle restarts from the residual of the current x with an empty basis.
    for (uint32_t cycles = 0;; ++cycles) {
        residual(x, r.data());
        double beta = dnrm2(n, r.data());
        // A residual already within the tolerance has no direction to expand.
        if (beta <= tol)
            return its;
        dcopy(n, r.data(), v(0));
        dscal(n, 1.0 / beta, v(0));
        // y starts as beta e1, the right-hand side of the small least-squares problem.
        y[0] = beta;

        int k = 0;
        bool exhausted = false;
        for (int i = 0;; ++i) {
            // Column i of the packed triangle. For example, for i = 2 it starts at offset 3 and
            // holds h[0..2].
            double *h = H.data() + static_cast<size_t>(i) * (i + 1) / 2;
            mult_A(v(i), v(i + 1));
            // Classical Gram–Schmidt done as two products: h[0..i] := Vᵀ A v(i) over the first i+1
            // basis vectors, and then v(i+1) loses V h.
            dgemv(MatrixTranspose::yes, n, i + 1, 1.0, V.data(), n, v(i + 1), 0.0, h);
            dgemv(MatrixTranspose::no, n, i + 1, -1.0, V.data(), n, h, 1.0, v(i + 1));
            double eta = dnrm2(n, v(i + 1));
            // η = 0: the space is invariant and this step solves the system.
            exhausted = eta == 0.0;
            if (!exhausted)
                dscal(n, 1.0 / eta, v(i + 1));
            // The rotations of the earlier columns are applied to the new column in order, before
            // its own rotation is formed.
            for (int j = 0; j < i; ++j) {
                double hj = h[j], hj1 = h[j + 1];
                h[j] = cs[j] * hj - sn[j] * hj1;
                h[j + 1] = sn[j] * hj + cs[j] * hj1;
            }
            // The new rotation maps (h[i], eta) to (g, 0), since cs h[i] − sn eta = (h[i]² +
            // eta²)/g = g and the entry below becomes 0. When h[i] = eta = 0 it stays the
            // identity.
            double g = std::sqrt(h[i] * h[i] + eta * eta);
            cs[i] = g != 0.0 ? h[i] / g : 1.0;
            sn[i] = g != 0.0 ? -eta / g : 0.0;
            h[i] = g;
            // The same rotation is applied to (y[i], 0). |y[i+1]| is then the residual norm of the
            // current least-squares solution, found without forming x.
            y[i + 1] = sn[i] * y[i];
            y[i] = cs[i] * y[i];
            k = i + 1;
            // A cycle ends after m steps, at the tolerance, or when the space is invariant.
            if (k >= m || std::fabs(y[k]) < tol || exhausted)
                break;
        }
        double residual = std::fabs(y[k]);
        // The packed layout for k columns is exactly the first k columns of H. So the k×k triangle
        // is solved in place, and y[0..k−1] becomes the coefficients of the correction.
        dtpsv(MatrixTriangle::upper, MatrixTranspose::no, MatrixUnitDiagonal::no, k, H.data(),
              y.data());
        // The basis spans A x − b, so the correction is subtracted.
        dgemv(MatrixTranspose::no, n, k, -1.0, V.data(), n, y.data(), 1.0, x);
        // Counts steps over all cycles: m = 10, the third cycle (cycles = 2) and k = 4 give 24.
        // kmax is checked only here, once a cycle is done.
        its = static_cast<uint32_t>(k) + static_cast<uint32_t>(m) * cycles;
        if (residual < tol || exhausted || its >= kmax)
            return its;
    }
}

// ---- preconditioners

void nlPreconditioner_Jacobi(const double *x, double *y)
{
    const NLSparseMatrix &A = current_matrix();
    int n = free_count();
    dcopy(n, x, y);
    // Each y[i] becomes x[i] / A_ii, or stays x[i] where the diagonal is zero.
    for (int i = 0; i < n; ++i)
        if (has_diagonal(A.diag[i]))
            y[i] *= 1.0 / A.diag[i];
}

void nlMultDiagonal(double *y, double omega)
{
    const NLSparseMatrix &A = current_matrix();
    int n = free_count();
    for (int i = 0; i < n; ++i)
        if (has_diagonal(A.diag[i]))
            y[i] *= A.diag[i] / omega;
}

void nlMultDiagonalInverse(double *y, double omega)
{
    const NLSparseMatrix &A = current_matrix();
    int n = free_count();
    for (int i = 0; i < n; ++i)
        if (has_diagonal(A.diag[i]))
            y[i] *= omega / A.diag[i];
}

void nlMultLowerInverse(const double *x, double *y, double omega)
{
    const NLSparseMatrix *A = &current_matrix();
    nl_assert(A->storage & NL_MATRIX_STORE_SYMMETRIC);
    nl_assert(A->storage & NL_MATRIX_STORE_ROWS);
    int n = free_count();
    // Forward substitution with D/omega on the diagonal. Rows go in ascending order, so y[j] for j
    // < i already holds this pass's value when row i sums its off-diagonal terms.
    for (int i = 0; i < n; ++i) {
        const NLRowColumn &row = A->row[i];
        double S = 0.0;
        for (uint32_t k = 0; k < row.size; ++k) {
            int j = static_cast<int>(row.coeff[k].index);
            if (j != i)
                S += row.coeff[k].value * y[j];
        }
        // Solves row i for y[i] from (A_ii/omega) y[i] = x[i] − S. At a zero diagonal it takes
        // y[i] = x[i] − S instead.
        y[i] = has_diagonal(A->diag[i]) ? omega * (x[i] - S) / A->diag[i] : x[i] - S;
    }
}

void nlMultUpperInverse(const double *x, double *y, double omega)
{
    const NLSparseMatrix *A = &current_matrix();
    nl_assert(A->storage & NL_MATRIX_STORE_SYMMETRIC);
    nl_assert(A->storage & NL_MATRIX_STORE_COLUMNS);
    int n = free_count();
    // Backward substitution over the column lists, last index first, so y[j] for j > i already
    // holds this pass's value.
    for (int i = n - 1; i >= 0; --i) {
        const NLRowColumn &column = A->column[i];
        double S = 0.0;
        for (uint32_t k = 0; k < column.size; ++k) {
            int j = static_cast<int>(column.coeff[k].index);
            if (j != i)
                S += column.coeff[k].value * y[j];
        }
        y[i] = has_diagonal(A->diag[i]) ? omega * (x[i] - S) / A->diag[i] : x[i] - S;
    }
}

void nlPreconditioner_SSOR(const double *x, double *y)
{
    // Kept between applications; resized when the system size changes.
    static std::vector<double> work;
    double omega = nlCurrentContext->omega;
    int n = free_count();
    // After a size change the buffer starts afresh. The lower solve writes every entry in any
    // case.
    if (work.size() != static_cast<size_t>(n))
        work.assign(n, 0.0);
    // Together these compute y = (2 − omega)(D/omega + U)⁻¹(D/omega)(D/omega + L)⁻¹ x. With omega
    // = 1 the final scaling is 1, and this is a symmetric Gauss–Seidel sweep.
    nlMultLowerInverse(x, work.data(), omega);
    nlMultDiagonal(work.data(), omega);
    nlMultUpperInverse(work.data(), y, omega);
    dscal(n, 2.0 - omega, y);
}

// ---- dispatch

NLboolean nlDefaultSolver(void)
{
    NLContextStruct *c = nlCurrentContext;
    switch (c->preconditioner) {
    case NL_PRECOND_NONE:
        // With no preconditioner the callback is cleared, and the preconditioned solver variants
        // are not chosen below.
        c->precond_vector_prod = nullptr;
        break;
    case NL_PRECOND_JACOBI:
        c->precond_vector_prod = nlPreconditioner_Jacobi;
        break;
    case NL_PRECOND_SSOR:
        c->precond_vector_prod = nlPreconditioner_SSOR;
        break;
    default:
        nl_assert_not_reached();
    }
    // This switch runs before the support check, so BiCGSTAB with SSOR ends up preconditioned with
    // Jacobi.
    if (c->solver == NL_BICGSTAB && c->preconditioner == NL_PRECOND_SSOR) {
        nl_warning("nlSolve",
                   "cannot use SSOR preconditioner with non-symmetric matrix, switching to Jacobi");
        c->preconditioner = NL_PRECOND_JACOBI;
        c->precond_vector_prod = nlPreconditioner_Jacobi;
    }
    // For GMRES and the SuperLU values the preconditioner is dropped with a warning. This way the
    // choice below matches what actually runs.
    if (c->preconditioner != NL_PRECOND_NONE) {
        const char *unsupported = nullptr;
        switch (c->solver) {
        case NL_GMRES:
            unsupported = "Preconditioner not implemented yet for GMRES";
            break;
        case NL_SUPERLU_EXT:
            unsupported = "Preconditioner not implemented yet for SUPERLU";
            break;
        case NL_PERM_SUPERLU_EXT:
        case NL_SYMMETRIC_SUPERLU_EXT:
            unsupported = "Preconditioner not implemented yet for PERMSUPERLU";
            break;
        default:
            break;
        }
        if (unsupported) {
            nl_warning("nlSolve", unsupported);
            c->preconditioner = NL_PRECOND_NONE;
            c->precond_vector_prod = nullptr;
        }
    }
    // Read after both corrections above, so it reflects the settings actually used.
    bool preconditioned = c->preconditioner != NL_PRECOND_NONE;
    switch (c->solver) {
    case NL_CG:
        // used_iterations records the count the solver returned, whether or not it reached the
        // tolerance.
        c->used_iterations = preconditioned ? nlSolve_CG_precond() : nlSolve_CG();
        break;
    case NL_BICGSTAB:
        c->used_iterations = preconditioned ? nlSolve_BICGSTAB_precond() : nlSolve_BICGSTAB();
        break;
    case NL_GMRES:
        c->used_iterations = nlSolve_GMRES();
        break;
    default:
        nl_assert_not_reached();
    }
    // NL_TRUE is returned for every solve that gets here. Convergence shows only in
    // used_iterations and in the residual.
    return NL_TRUE;
}
