/* geometry_library.h: the greeble plug-in's library of small geometry
 * routines over single-precision floats, beyond the few the generator calls
 * (geometry_routines.h). Names end in _2d, _3d or _nd for the dimension; exp
 * marks a line or plane given by points, imp one given by an implicit
 * equation (a x + b y + c = 0, a x + b y + c z + d = 0), norm one given by a
 * point and a normal, par one given by a point and a direction; a trailing 0
 * means vectors taken from a base point P0.
 *
 * Degenerate input prints "<NAME> - Warning!" (or "<NAME> - Fatal error!"
 * where no sensible answer exists) on standard output and gives a neutral
 * result; no routine ends the process. */
#ifndef GREEBLE_GEOMETRY_LIBRARY_H
#define GREEBLE_GEOMETRY_LIBRARY_H

namespace greeble {

/* ---- vector algebra ---------------------------------------------------- */

float cross_2d(float x1, float y1, float x2, float y2);
void cross_3d(float x1, float y1, float z1, float x2, float y2, float z2,
              float *x3, float *y3, float *z3);
/* (P1 - P0) x (P2 - P0) */
float cross0_2d(float x0, float y0, float x1, float y1, float x2, float y2);
void cross0_3d(float x0, float y0, float z0, float x1, float y1, float z1,
               float x2, float y2, float z2, float *x3, float *y3, float *z3);
float dot_2d(float x1, float y1, float x2, float y2);
float dot_3d(float x1, float y1, float z1, float x2, float y2, float z2);
float dot_nd(int n, const float v1[], const float v2[]);
/* (P1 - P0) . (P2 - P0) */
float dot0_2d(float x0, float y0, float x1, float y1, float x2, float y2);
float dot0_3d(float x0, float y0, float z0, float x1, float y1, float z1,
              float x2, float y2, float z2);
float enorm_2d(float x, float y);
float enorm_3d(float x, float y, float z);
float enorm_nd(int n, const float v[]);
/* |P1 - P0| and its square */
float enorm0_2d(float x0, float y0, float x1, float y1);
float enorm0_3d(float x0, float y0, float z0, float x1, float y1, float z1);
float enorm0_nd(int n, const float v0[], const float v1[]);
float enormsq0_2d(float x0, float y0, float x1, float y1);
float enormsq0_3d(float x0, float y0, float z0, float x1, float y1, float z1);
float enormsq0_nd(int n, const float v0[], const float v1[]);
/* Scale to unit length in place; a zero vector stays as it is. */
void vector_unit_2d(float *x, float *y);
void vector_unit_3d(float *x, float *y, float *z);
void vector_unit_nd(int n, float v[]);
/* Turn (x1, y1) counter-clockwise by angle radians. */
void vector_rotate_2d(float x1, float y1, float angle, float *x2, float *y2);
/* Turn (x1, y1, z1) by angle radians about the axis (ax, ay, az), right-handed;
 * a zero axis leaves the vector unturned. */
void vector_rotate_3d(float x1, float y1, float z1, float ax, float ay, float az,
                      float angle, float *x2, float *y2, float *z2);

/* ---- angles and trigonometry ------------------------------------------- */

/* angle_rad_2d is in geometry_routines.h; angle_deg_2d is it in degrees. */
float angle_deg_2d(float x1, float y1, float x2, float y2, float x3, float y3);
/* Interior angle at P2 between the rays to P1 and P3, in [0, pi]. */
float anglei_rad_2d(float x1, float y1, float x2, float y2, float x3, float y3);
float anglei_deg_2d(float x1, float y1, float x2, float y2, float x3, float y3);
/* Angle at P2 between the rays to P1 and P3 in space, in [0, pi]. */
float angle_rad_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                   float x3, float y3, float z3);
/* Angle between two vectors, in [0, pi]. */
float angle_rad_nd(int n, const float v1[], const float v2[]);
/* Whether the ray from P2 towards P lies in the angle swept counter-clockwise
 * from the ray P2P1 to the ray P2P3 (edges included). */
bool angle_contains_ray_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                           float x, float y);
/* Angle between two implicit lines' normals, in [0, pi]. */
float lines_imp_angle_2d(float a1, float b1, float c1, float a2, float b2, float c2);
/* acos with its argument clamped to [-1, 1]. */
float arc_cosine(float c);
/* atan2(y, x) moved into [0, 2 pi); atan4(0, 0) is 0. */
float atan4(float y, float x);
float tan_deg(float angle);
float cot_deg(float angle);
float cot_rad(float angle);

/* ---- polygons and triangles -------------------------------------------- */

/* Area of a simple polygon (never negative). */
float polygon_area_2d(int n, const float x[], const float y[]);
/* Signed area by the fan from the last corner: positive counter-clockwise. */
float polygon_area_2_2d(int n, const float x[], const float y[]);
/* Area of a planar polygon in space; writes its unit normal (right-handed to
 * the corner order; zero for a polygon without area). */
float polygon_area_3d(int n, const float x[], const float y[], const float z[],
                      float *nx, float *ny, float *nz);
/* Centroid of the polygon's area; one without area gives its corners' mean. */
void polygon_centroid_2d(int n, const float x[], const float y[], float *cx, float *cy);
/* The same, as the area-weighted mean of its fan triangles' centroids. */
void polygon_centroid_2_2d(int n, const float x[], const float y[], float *cx, float *cy);
/* Integrals of 1, x, y, x^2, x y and y^2 over a polygon, positive for a
 * counter-clockwise one. */
float polygon_1_2d(int n, const float x[], const float y[]);
float polygon_x_2d(int n, const float x[], const float y[]);
float polygon_y_2d(int n, const float x[], const float y[]);
float polygon_xx_2d(int n, const float x[], const float y[]);
float polygon_xy_2d(int n, const float x[], const float y[]);
float polygon_yy_2d(int n, const float x[], const float y[]);
float triangle_area_2d(float x1, float y1, float x2, float y2, float x3, float y3);
/* positive for counter-clockwise corners */
float triangle_area_signed_2d(float x1, float y1, float x2, float y2, float x3, float y3);
float triangle_area_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                       float x3, float y3, float z3);
void triangle_centroid_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                          float *cx, float *cy);
void triangle_centroid_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                          float x3, float y3, float z3, float *cx, float *cy, float *cz);
/* Radius and centre of the triangle's inscribed circle. */
void triangle_incircle_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                          float *r, float *cx, float *cy);

/* ---- solids ------------------------------------------------------------- */

/* Lateral surface area and volume of a right circular cone. */
float cone_area_3d(float h, float r);
float cone_volume_3d(float h, float r);
float sphere_imp_volume_3d(float r);
/* Tetrahedron of the four corners (x[i], y[i], z[i]). */
void tetra_centroid_3d(const float x[4], const float y[4], const float z[4],
                       float *cx, float *cy, float *cz);
float tetra_volume_3d(const float x[4], const float y[4], const float z[4]);
/* Torus whose tube of radius r2 circles at distance r1 from its axis. */
float torus_volume_3d(float r1, float r2);

/* ---- lines and segments ------------------------------------------------- */

/* The line through P1 and P2 as a x + b y + c = 0. */
void line_exp2imp_2d(float x1, float y1, float x2, float y2, float *a, float *b, float *c);
/* The line through P1 and P2 as P1 + t (f, g, h) with a unit direction. */
void line_exp2par_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                     float *f, float *g, float *h, float *x0, float *y0, float *z0);
float line_exp_point_dist_2d(float x1, float y1, float x2, float y2, float x, float y);
/* positive left of the direction P1 to P2 */
float line_exp_point_dist_signed_2d(float x1, float y1, float x2, float y2, float x, float y);
float line_exp_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                             float x, float y, float z);
/* Nearest point of the segment P1P2 to P (written to xn, yn, zn); returns the
 * distance. */
float line_seg_point_near_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                             float x, float y, float z, float *xn, float *yn, float *zn);
/* Intersection of two implicit lines: returns 0 for parallel lines, 1 for one
 * point (written to x, y), 2 for the same line (x, y a point of it). */
int lines_imp_int_2d(float a1, float b1, float c1, float a2, float b2, float c2,
                     float *x, float *y);
/* Shortest distance between the segments P1P2 and Q1Q2. */
float lines_seg_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                        float u1, float v1, float w1, float u2, float v2, float w2);
/* Collinearity of three points: the triangle's area over that of the
 * equilateral triangle of the same perimeter; 0 collinear, 1 equilateral. */
float points_colin_2d(float x1, float y1, float x2, float y2, float x3, float y3);
float points_colin_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3);

/* ---- planes and half-spaces ------------------------------------------- */

/* The plane through P1, P2, P3 as a x + b y + c z + d = 0. */
void plane_exp2imp_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                      float x3, float y3, float z3, float *a, float *b, float *c, float *d);
/* The plane through P1, P2, P3 as the point P1 and a unit normal. */
void plane_exp2norm_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                       float x3, float y3, float z3, float *xp, float *yp, float *zp,
                       float *xn, float *yn, float *zn);
/* Unit normal of the plane through P1, P2, P3 (zero for collinear points). */
void plane_exp_normal_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                         float x3, float y3, float z3, float *xn, float *yn, float *zn);
/* Implicit plane as its point nearest the origin and its unit normal. */
void plane_imp2norm_3d(float a, float b, float c, float d, float *xp, float *yp, float *zp,
                       float *xn, float *yn, float *zn);
void plane_norm2imp_3d(float xp, float yp, float zp, float xn, float yn, float zn,
                       float *a, float *b, float *c, float *d);
/* Two unit vectors Q and R at right angles to each other and to the normal. */
void plane_norm_basis_3d(float xp, float yp, float zp, float xn, float yn, float zn,
                         float *xq, float *yq, float *zq, float *xr, float *yr, float *zr);
float plane_imp_point_dist_3d(float a, float b, float c, float d, float x, float y, float z);
/* positive on the side the normal (a, b, c) points to */
float plane_imp_point_dist_signed_3d(float a, float b, float c, float d,
                                     float x, float y, float z);
/* Nearest points of the segment P1P2 (xs, ys, zs) and the plane (xp, yp, zp);
 * returns their distance, 0 when the segment meets the plane. */
float plane_imp_line_seg_near_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                                 float a, float b, float c, float d,
                                 float *xs, float *ys, float *zs,
                                 float *xp, float *yp, float *zp);
/* Points where the plane meets the triangle (x[i], y[i], z[i]): corners on
 * the plane and edge crossings, at most 3, written to px, py, pz. */
int plane_imp_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                              float a, float b, float c, float d,
                              float px[3], float py[3], float pz[3]);
/* Appends to the num points of px, py, pz where the edge P1P2 crosses a
 * plane, given the ends' signed distances from it. */
void plane_imp_triangle_int_add_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                                   float dist1, float dist2, int *num,
                                   float px[], float py[], float pz[]);
/* The part of the triangle where the signed distances (given per corner)
 * are at most 0, as a polygon of up to 4 corners; returns the count. */
int halfspace_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                              const float dist[3], float px[4], float py[4], float pz[4]);
/* The part of the triangle where a x + b y + c z + d <= 0. */
int halfspace_imp_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                                  float a, float b, float c, float d,
                                  float px[4], float py[4], float pz[4]);
/* The part of the triangle behind the plane through P with normal N. */
int halfspace_norm_triangle_int_3d(const float x[3], const float y[3], const float z[3],
                                   float xp, float yp, float zp, float xn, float yn, float zn,
                                   float px[4], float py[4], float pz[4]);

/* ---- circles ------------------------------------------------------------ */

/* The circle with diameter P1P2. */
void circle_dia2imp_2d(float x1, float y1, float x2, float y2, float *r, float *cx, float *cy);
/* Whether P lies inside or on the circle through P1, P2, P3 (false when the
 * three are collinear). */
bool circle_exp_contains_point_2d(float x1, float y1, float x2, float y2, float x3, float y3,
                                  float x, float y);
bool circle_imp_contains_point_2d(float r, float cx, float cy, float x, float y);
/* Points where the circle meets the line (x0 + f t, y0 + g t); returns 0-2. */
int circle_imp_line_par_int_2d(float r, float cx, float cy, float x0, float y0, float f,
                               float g, float x[2], float y[2]);
/* n points evenly spaced on the circle, the first at angle 0. */
void circle_points_2d(int n, float r, float cx, float cy, float x[], float y[]);

/* ---- boxes and parallelepipeds ---------------------------------------- */

/* Axis-aligned box between the corners (x1, y1, z1) and (x2, y2, z2). */
bool box_contains_point_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                           float x, float y, float z);
/* distance from the box; 0 inside */
float box_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                        float x, float y, float z);
/* Parallelepiped with corner P1 whose edges run to P2, P3 and P4. */
bool para_contains_point_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                            float x3, float y3, float z3, float x4, float y4, float z4,
                            float x, float y, float z);
float para_point_dist_3d(float x1, float y1, float z1, float x2, float y2, float z2,
                         float x3, float y3, float z3, float x4, float y4, float z4,
                         float x, float y, float z);

/* ---- small matrices ----------------------------------------------------- */

float rmat2_det(const float a[2][2]);
/* Writes the inverse to b and returns the determinant; a singular matrix
 * gives a zero b. */
float rmat2_inverse(const float a[2][2], float b[2][2]);
float rmat3_det(const float a[3][3]);
float rmat3_inverse(const float a[3][3], float b[3][3]);
float rmat4_det(const float a[4][4]);
float rmat5_det(const float a[5][5]);

/* ---- 4x4 transformations ---------------------------------------------- */
/* Matrices act on column vectors (x, y, z, 1). The composing routines write
 * M a to b, where M is the named transformation; b may be a. Angles are in
 * degrees. */

void tmat_init(float a[4][4]);
/* c = a b; c may be a or b */
void tmat_mxm(const float a[4][4], const float b[4][4], float c[4][4]);
/* a applied to the point x */
void tmat_mxp(const float a[4][4], const float x[3], float y[3]);
/* a applied to the n points x[i] */
void tmat_mxp2(const float a[4][4], int n, const float x[][3], float y[][3]);
/* a applied to the direction x (no translation) */
void tmat_mxv(const float a[4][4], const float x[3], float y[3]);
/* rotation about the axis 'x', 'y' or 'z' (either case) */
void tmat_rot_axis(const float a[4][4], float b[4][4], float angle, char axis);
/* rotation about the vector (v1, v2, v3) */
void tmat_rot_vector(const float a[4][4], float b[4][4], float angle, float v1, float v2,
                     float v3);
void tmat_scale(const float a[4][4], float b[4][4], float sx, float sy, float sz);
/* shear "XY" adds s y to x, and so on for "XZ", "YX", "YZ", "ZX", "ZY" */
void tmat_shear(const float a[4][4], float b[4][4], const char *axes, float s);
void tmat_trans(const float a[4][4], float b[4][4], float x, float y, float z);

/* ---- parabolas and minimisation ---------------------------------------- */

/* Extremum (x, y) of the parabola through three points. Returns 0, or 1 when
 * two of x1, x2, x3 are equal, 2 when the points are collinear (no extremum);
 * then x, y are 0. */
int parabola_ex(float x1, float y1, float x2, float y2, float x3, float y3, float *x, float *y);
/* The same, also writing the parabola y = a x^2 + b x + c. */
int parabola_ex2(float x1, float y1, float x2, float y2, float x3, float y3, float *x,
                 float *y, float *a, float *b, float *c);
/* Minimum (xmin, ymin) over [xlo, xhi] of the parabola through three points
 * (a line when they are collinear). Returns 0, or 1 when two x are equal. */
int minquad(float x1, float y1, float x2, float y2, float x3, float y3, float xlo,
            float xhi, float *xmin, float *ymin);

/* ---- random numbers ----------------------------------------------------- */
/* The generator is seed = 16807 seed mod (2^31 - 1) over the caller's seed;
 * a seed of 0 (which would stay 0) is taken as 1. */

/* A seed in [1, 2^31 - 2] from the time of day. */
int get_seed();
/* An integer in [ilo, ihi] (the bounds in either order). */
int i_random(int ilo, int ihi, int *seed);
/* A number in [0, 1). */
float uniform_01_sample(int *seed);
/* A standard normal number; each pair's second value is kept for the next
 * call. */
float normal_01_sample(int *seed);
void direction_random_3d(int *seed, float *x, float *y, float *z);
void direction_random_nd(int n, int *seed, float w[]);
/* A random unit direction near (xb, yb, zb): sigma 1 or more gives the base
 * direction, 0 or less any direction, values between a cone about it whose
 * half-angle shrinks from pi to 0. */
void direction_pert_3d(float sigma, float xb, float yb, float zb, int *seed, float *x,
                       float *y, float *z);

/* ---- diagnostics (internal) --------------------------------------------- */

/* Print "<routine> - Warning!" / "<routine> - Fatal error!" on standard output. */
void geometry_warning(const char *routine);
void geometry_fatal(const char *routine);

}  // namespace greeble

#endif
