-- Demo programs: chains of every kind across this year and the two before
-- it, for the implementing offices 2 (CPDO), 3 (Engineering) and 4 (Health).
-- Years count back from the server's clock, so the demo stays current.
--   completed chain (1-4), chain waiting for the roll-over (5-8), chain that
--   crossed into this year (9-12), this year's quarters (13-14), a chain with
--   an open row (15-17), a reverted chain (18-19), new rows without chain (20-22).
WITH cur AS (SELECT EXTRACT(year FROM now())::int AS y)
INSERT INTO dev_prog (dev_progid, bud_year, type_dev, title_dev, specific_loc, mode_dev, num_benef, appropriation,
                      obligation, disbursement, implement_period, estimate_comp, remark_status, officeid, dis_status,
                      devs_progid, exclucive_years, encode_dates) OVERRIDING SYSTEM VALUE
SELECT v.id, cur.y + v.bud, v.kind, v.title, v.loc, v.mode, v.benef, v.appr, v.oblig, v.disb, v.period,
       make_date(cur.y + v.comp_year, v.comp_month, 1), v.remarks, v.office, v.status, v.chain,
       CASE WHEN v.yr IS NULL THEN NULL ELSE make_date(cur.y + v.yr, v.mon, 1) END,
       CASE WHEN v.yr IS NULL THEN NULL ELSE make_date(cur.y + v.yr, v.mon, 15)::timestamp + time '09:30' END
FROM cur, (VALUES
 -- 1-4: completed two years ago
 (1::bigint, -2, 'Infrastructure'::text, 'Concreting of Purok 5 farm-to-market road'::text, 'Barangay San Isidro'::text,
     'Contract'::text, '1,200 households'::text, 2500000.00::numeric, 2400000.00::numeric, 600000.00::numeric,
     '1 Quarter'::text, -2, 9, 'Mobilization of contractor'::text, 3, 'Initial'::text, 1::bigint, -2, 3),
 (2, -2, 'Infrastructure', 'Concreting of Purok 5 farm-to-market road', 'Barangay San Isidro', 'Contract',
     '1,200 households', NULL, NULL, 900000.00, '2 Quarter', -2, 9, 'Sub-base works done', 3, 'Partial', 1, -2, 6),
 (3, -2, 'Infrastructure', 'Concreting of Purok 5 farm-to-market road', 'Barangay San Isidro', 'Contract',
     '1,200 households', NULL, NULL, 700000.00, '3 Quarter', -2, 9, 'Concrete pouring 80%', 3, 'Partial', 1, -2, 9),
 (4, -2, 'Infrastructure', 'Concreting of Purok 5 farm-to-market road', 'Barangay San Isidro', 'Contract',
     '1,200 households', NULL, NULL, 200000.00, '4 Quarter', -2, 9, 'Turned over to the barangay', 3, 'Completed',
     1, -2, 12),
 -- 5-8: last year, unfinished, no row this year: the list's roll-over adds its open row
 (5, -1, 'Infrastructure', 'Drainage improvement along Rizal Street', 'Poblacion', 'Contract', '3,000 residents',
     1800000.00, 1750000.00, 300000.00, '1 Quarter', 0, 6, 'Procurement', 3, 'Initial', 5, -1, 3),
 (6, -1, 'Infrastructure', 'Drainage improvement along Rizal Street', 'Poblacion', 'Contract', '3,000 residents',
     NULL, NULL, 400000.00, '2 Quarter', 0, 6, 'Excavation ongoing', 3, 'Partial', 5, -1, 6),
 (7, -1, 'Infrastructure', 'Drainage improvement along Rizal Street', 'Poblacion', 'Contract', '3,000 residents',
     NULL, NULL, NULL, '3 Quarter', 0, 6, 'Suspended for the rainy season', 3, 'No implementation', 5, -1, 9),
 (8, -1, 'Infrastructure', 'Drainage improvement along Rizal Street', 'Poblacion', 'Contract', '3,000 residents',
     NULL, NULL, 250000.00, '4 Quarter', 0, 6, 'Resumed', 3, 'Partial', 5, -1, 12),
 -- 9-12: started last year, carried into this year
 (9, -1, 'Non-infrastructure', 'Rural health unit equipment', 'City Health Center', 'Administration', '45,000 patients a year',
     950000.00, 900000.00, NULL, '3 Quarter', 0, 12, 'Canvass of suppliers', 4, 'Initial', 9, -1, 9),
 (10, -1, 'Non-infrastructure', 'Rural health unit equipment', 'City Health Center', 'Administration', '45,000 patients a year',
     NULL, NULL, 300000.00, '4 Quarter', 0, 12, 'First delivery received', 4, 'Partial', 9, -1, 12),
 (11, -1, 'Non-infrastructure', 'Rural health unit equipment', 'City Health Center', 'Administration', '45,000 patients a year',
     NULL, NULL, 250000.00, '1 Quarter', 0, 12, 'Second delivery received', 4, 'Partial', 9, 0, 3),
 (12, -1, 'Non-infrastructure', 'Rural health unit equipment', 'City Health Center', 'Administration', '45,000 patients a year',
     NULL, NULL, NULL, '2 Quarter', 0, 12, 'Waiting for the last lot', 4, 'No implementation', 9, 0, 6),
 -- 13-14: this year's program
 (13, 0, 'Non-infrastructure', 'Supplementary feeding program', 'All day care centers', 'Administration', '850 children',
     600000.00, 580000.00, 150000.00, '1 Quarter', 0, 11, 'Feeding cycle 1', 4, 'Initial', 13, 0, 3),
 (14, 0, 'Non-infrastructure', 'Supplementary feeding program', 'All day care centers', 'Administration', '850 children',
     NULL, NULL, 200000.00, '2 Quarter', 0, 11, 'Feeding cycle 2', 4, 'Partial', 13, 0, 6),
 -- 15-17: last year ended with a fourth quarter; its open row waits for this year's first status
 (15, -1, 'Non-infrastructure', 'Updating of the Comprehensive Land Use Plan', 'City-wide', 'Administration',
     'Whole city', 1200000.00, 1100000.00, 400000.00, '3 Quarter', 1, 3, 'Sectoral studies', 2, 'Initial', 15, -1, 9),
 (16, -1, 'Non-infrastructure', 'Updating of the Comprehensive Land Use Plan', 'City-wide', 'Administration',
     'Whole city', NULL, NULL, 300000.00, '4 Quarter', 1, 3, 'Public hearings held', 2, 'Partial', 15, -1, 12),
 (17, -1, 'Non-infrastructure', 'Updating of the Comprehensive Land Use Plan', 'City-wide', 'Administration',
     'Whole city', NULL, NULL, NULL, NULL, 1, 3, 'Sectoral studies', 2, 'Initial', 15, NULL, NULL),
 -- 18-19: reverted this year
 (18, 0, 'Infrastructure', 'Multi-purpose building at Sitio Malinis', 'Barangay Malinis', 'Contract',
     '600 households', 3000000.00, NULL, NULL, '1 Quarter', 1, 6, 'Site not yet donated', 3, 'Initial', 18, 0, 3),
 (19, 0, 'Infrastructure', 'Multi-purpose building at Sitio Malinis', 'Barangay Malinis', 'Contract',
     '600 households', NULL, NULL, NULL, '2 Quarter', 1, 6, 'Funds reverted to the general fund', 3, 'Reverted',
     18, 0, 6),
 -- 20-22: entered, no status yet
 (20, 0, 'Non-infrastructure', 'Repair of Barangay Bagong Silang health station', 'Barangay Bagong Silang', 'Contract',
     '2,100 residents', NULL, NULL, NULL, NULL, 0, 10, NULL, 4, NULL, NULL, NULL, NULL),
 (21, 0, 'Infrastructure', 'Street lighting, phase II', 'National highway, city proper', 'Contract',
     'Motorists and pedestrians', NULL, NULL, NULL, NULL, 1, 2, NULL, 3, NULL, NULL, NULL, NULL),
 (22, 0, 'Non-infrastructure', 'Tourism directional signage', 'Tourist sites', 'Administration', 'Visitors', NULL, NULL,
     NULL, NULL, 0, 12, NULL, 2, NULL, NULL, NULL, NULL)
) AS v(id, bud, kind, title, loc, mode, benef, appr, oblig, disb, period, comp_year, comp_month, remarks, office,
       status, chain, yr, mon);

SELECT setval(pg_get_serial_sequence('dev_prog', 'dev_progid'), (SELECT max(dev_progid) FROM dev_prog));
