filename a.dat, date 2005-03-04, 13:05
region name C 1s , more
pass energy 20
start energy 0 end energy 0
step energy 0.5 time per step 0.2
number of sweeps 3, X-ray energy 1486.6

290 100
289.5 101
289 102
288.5 103
288 104
filename a.dat, date 2005-03-04, 13:05
region name O 1s , more
pass energy 20
start energy 0 end energy 0
step energy 0.5 time per step 0.2
number of sweeps 3, X-ray energy 1487.5

535,100
534.5,101
534,102
533.5,103
