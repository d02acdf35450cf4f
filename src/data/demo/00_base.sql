-- Demo offices: every control level, implementing flag both ways.
INSERT INTO offices (officeid, off_name, off_short, off_address, off_contact, head_fname, head_mname, head_lname,
                     head_ext, positions, sig_display, oper_res, implementor_off) OVERRIDING SYSTEM VALUE VALUES
 (1, 'City Mayor''s Office', 'CMO', 'City Hall, 2nd Floor', '(082) 555-0101', 'Teresa', 'Lopez', 'Dalisay', '',
     'City Mayor', 'HON. TERESA L. DALISAY', 0, 0),
 (2, 'City Planning and Development Office', 'CPDO', 'City Hall, 3rd Floor', '(082) 555-0102', 'Ramon', 'Cruz',
     'Villanueva', 'Jr.', 'City Planning and Development Coordinator', 'RAMON C. VILLANUEVA JR., EnP', 1, 1),
 (3, 'City Engineering Office', 'CEO', 'Engineering Building', '(082) 555-0103', 'Lorna', 'Santos', 'Reyes', '',
     'City Engineer', 'ENGR. LORNA S. REYES', 0, 1),
 (4, 'City Health Office', 'CHO', 'Health Center Compound', '(082) 555-0104', 'Miguel', 'Tan', 'Aquino', '',
     'City Health Officer', 'DR. MIGUEL T. AQUINO', 0, 1),
 (5, 'City Budget Office', 'CBO', 'City Hall, Ground Floor', '(082) 555-0105', 'Elena', 'Garcia', 'Mendoza', '',
     'City Budget Officer', 'ELENA G. MENDOZA, CPA', 2, 0),
 (6, 'City Accounting Office', 'CAccO', 'City Hall, Ground Floor', '(082) 555-0106', 'Jose', 'Ramos', 'Bautista',
     '', 'City Accountant', 'JOSE R. BAUTISTA, CPA', 3, 0),
 (7, 'Commission on Audit Team', 'COA', 'City Hall Annex', '(082) 555-0107', 'Ana', 'Flores', 'Castillo', '',
     'Audit Team Leader', 'ANA F. CASTILLO', 4, 0);
SELECT setval(pg_get_serial_sequence('offices', 'officeid'), (SELECT max(officeid) FROM offices));

-- One activated account per control level. The passwords are set by the
-- demo script as argon2id hashes; see the README for the sign-in names.
INSERT INTO end_user (end_fname, end_lname, usernames, passwords, designation, officeid, email_address,
                      email_code, activate_status, status_up) VALUES
 ('Dina', 'Default', 'default', NULL, 'Administrative Aide', 1, 'default@orlena.example', '101', 1, 0),
 ('Carlo', 'Planner', 'cpdo', NULL, 'Planning Officer', 2, 'cpdo@orlena.example', '102', 1, 0),
 ('Bea', 'Budget', 'budget', NULL, 'Budget Officer', 5, 'budget@orlena.example', '103', 1, 0),
 ('Alma', 'Accounts', 'accounting', NULL, 'Accountant', 6, 'accounting@orlena.example', '104', 1, 0),
 ('Vic', 'Viewer', 'viewer', NULL, 'Auditor', 7, 'viewer@orlena.example', '105', 1, 0),
 ('Eli', 'Engineer', 'engineer', NULL, 'Engineer II', 3, 'engineer@orlena.example', '106', 1, 0),
 ('Aida', 'Auditor', 'auditor', NULL, 'State Auditor', 7, 'auditor@orlena.example', '107', 1, 0);
-- Reads everything, writes nothing.
UPDATE end_user SET auditor = true WHERE usernames = 'auditor';

INSERT INTO ops_update (update_ver) VALUES ('1.0.0');
