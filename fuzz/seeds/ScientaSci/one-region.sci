filename a.dat, date 2005-03-04, 13:05
region name N 1s , more
pass energy 20
start energy 0 end energy 0
step energy 0.5 time per step 0.2
number of sweeps 3, X-ray energy 41.5

30 100
29.5 101
29 102
